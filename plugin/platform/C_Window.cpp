#include "plugin/platform/C_Window.h"

#include <cstdio>

#include "plugin/platform/Utilities.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/CoreGraphics.h"
#include "toolbox/Processes.h"
#include "toolbox/QuickDraw.h"

namespace {

// Mouse events reach the window's virtual operations; everything but a press on the close box
// stays unhandled, so that the standard handling (activating, clicking controls) still runs.
OSStatus windowEventHandler(EventHandlerCallRef, EventRef event, void* userData) {
  C_Window* window = static_cast<C_Window*>(userData);
  OSStatus result = eventNotHandledErr;
  const UInt32 kind = GetEventKind(event);
  switch (GetEventClass(event)) {
    case kEventClassMouse: {
      std::fflush(stdout);
      WindowPartCode part = 0;
      if (GetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, nullptr, sizeof part, nullptr,
                            &part) != noErr)
        break;
      HIPoint location{0, 0};
      GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof location, nullptr, &location);
      UInt32 modifiers = 0;
      GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
      const Point point{SInt16(location.y), SInt16(location.x)};
      window->Modifiers(modifiers);
      switch (kind) {
        case kEventMouseDown:
          if (part == inGoAway) {
            window->Hide();
            result = noErr;
          } else {
            window->MouseDown(point);
          }
          break;
        case kEventMouseUp: window->MouseUp(point); break;
        case kEventMouseMoved: window->MouseMove(point); break;
        case kEventMouseDragged: window->MouseDrag(point); break;
        default: break;
      }
      break;
    }
    case kEventClassWindow:
      switch (kind) {
        case kEventWindowActivated: window->Activate(); break;
        case kEventWindowDeactivated: window->Deactivate(); break;
        case kEventWindowBoundsChanged: window->Resize(); break;
        default: break;
      }
      break;
    default: break;
  }
  return result;
}

}  // namespace

C_Window::C_Window() : m_Window(nullptr), m_Name(nullptr), m_Hidden(1), m_FadeStep(0.0001f) {}

// The toolbox window lives as long as the process: nothing is released.
C_Window::~C_Window() {}

void C_Window::SetUp() { InstallHandler(); }

void C_Window::Title(const char* title) {
  CFStringRef text = CFStringForCString(title);
  SetWindowTitleWithCFString(m_Window, text);
  if (text) CFRelease(text);
}

void C_Window::Open(const char*) {}

CGrafPtr C_Window::Port() { return GetWindowPort(m_Window); }

void C_Window::Erase() {
  CGrafPtr previous = nullptr;
  GetPort(&previous);
  SetPort(Port());
  const Rect bounds = WindowBounds();
  EraseRect(&bounds);
  SetPort(previous);
}

void C_Window::BackgroundColor(RGBColor color) { RGBBackColor(&color); }

void C_Window::BackgroundColor(float grey) {
  const UInt16 level = UInt16(grey * 65535.0f);
  BackgroundColor(RGBColor{level, level, level});
}

void C_Window::Activate() {
  ProcessSerialNumber process;
  GetCurrentProcess(&process);
  SetFrontProcess(&process);
  SelectWindow(m_Window);
}

void C_Window::Deactivate() {}

void C_Window::Show() {
  ShowWindow(m_Window);
  m_Hidden = 0;
}

void C_Window::Hide() {
  HideWindow(m_Window);
  m_Hidden = 1;
  // The next show starts opaque, even after a fade-out.
  Alpha(1.0f);
}

void C_Window::Alpha(float alpha) { SetWindowAlpha(m_Window, alpha); }

void C_Window::FadeSpeed(float speed) { m_FadeStep = speed / 10.0f; }

// Each step runs inside a Core Graphics context on the port, whose end brings the new alpha to
// the screen before the next step.
void C_Window::FadeOut() {
  float alpha = 1.0f;
  SetWindowAlpha(m_Window, 1.0f);
  do {
    CGContextRef context = nullptr;
    QDBeginCGContext(Port(), &context);
    SetWindowAlpha(m_Window, alpha);
    QDEndCGContext(Port(), &context);
    alpha -= m_FadeStep;
  } while (alpha >= 0.0f);
  SetWindowAlpha(m_Window, 0.0f);
}

void C_Window::FadeIn() {
  float alpha = 0.0f;
  SetWindowAlpha(m_Window, 0.0f);
  do {
    CGContextRef context = nullptr;
    QDBeginCGContext(Port(), &context);
    SetWindowAlpha(m_Window, alpha);
    QDEndCGContext(Port(), &context);
    alpha += m_FadeStep;
  } while (alpha <= 1.0f);
  SetWindowAlpha(m_Window, 1.0f);
}

void C_Window::Front() { BringToFront(m_Window); }

bool C_Window::IsHidden() { return m_Hidden != 0; }

bool C_Window::IsMinimized() { return IsWindowCollapsed(m_Window) != 0; }

void C_Window::Resize() {}

void C_Window::Size(int width, int height) {
  Rect bounds{0, 0, 0, 0};
  GetWindowBounds(m_Window, kWindowGlobalPortRgn, &bounds);
  bounds.right = SInt16(bounds.left + width);
  bounds.bottom = SInt16(bounds.top + height);
  SetWindowBounds(m_Window, kWindowContentRgn, &bounds);
}

void C_Window::MouseDown(Point) { Activate(); }
void C_Window::MouseUp(Point) {}
void C_Window::MouseMove(Point) {}
void C_Window::MouseDrag(Point) {}
void C_Window::Modifiers(unsigned long) {}
bool C_Window::IsInContent(Point) { return true; }

// Points arrive in global coordinates; the port's coordinates start at the content's top-left
// corner, which is where the window sits on the screen.
Point C_Window::LocalWindowPoint(Point p) {
  Rect global{0, 0, 0, 0};
  GetWindowBounds(m_Window, kWindowGlobalPortRgn, &global);
  const Rect bounds = WindowBounds();
  return Point{SInt16(p.v - global.top - bounds.top), SInt16(p.h - global.left - bounds.left)};
}

Rect C_Window::WindowBounds() {
  Rect bounds{0, 0, 0, 0};
  GetPortBounds(Port(), &bounds);
  return bounds;
}

Point C_Window::WindowPos() {
  Rect bounds{0, 0, 0, 0};
  GetWindowBounds(m_Window, kWindowStructureRgn, &bounds);
  return Point{bounds.top, bounds.left};
}

void C_Window::WindowPos(int h, int v) { MoveWindowStructure(m_Window, SInt16(h), SInt16(v)); }

WindowRef C_Window::WinRef() { return m_Window; }

void C_Window::InstallHandler() {
  const EventTypeSpec types[] = {{kEventClassWindow, kEventWindowBoundsChanged}, {kEventClassMouse, kEventMouseDown}};
  InstallWindowEventHandler(m_Window, NewEventHandlerUPP(windowEventHandler), 2, types, this, nullptr);
}

void C_Window::LoadFromNib(IBNibRef nib, const char* name) {
  m_Name = name;
  CFStringRef windowName = CFStringForCString(name);
  CreateWindowFromNib(nib, windowName, &m_Window);
  if (windowName) CFRelease(windowName);
  SetUp();
}
