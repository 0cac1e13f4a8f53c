// Mouse and keyboard: the event handlers on the application and on the host's window, the drag
// that turns the case (with inertia, the axis switch and the flip at the back), double-clicks on
// the case and beside it, the wheel and arrow keys on the lyrics, resizing with the control and
// option keys, the context menu, and the escape key.
#include <cmath>
#include <cstdlib>

#include "plugin/ui/C_CoverArtUI.h"
#include "toolbox/Mouse.h"
#include "toolbox/QuickDraw.h"

namespace {

// Two presses closer together than this are a double-click.
constexpr double kDoubleClick_s = 0.4;
// Degrees of turn per pixel of drag.
constexpr float kDegreesPerPixel = 0.2f;
// The largest case size that control-moving the mouse reaches.
constexpr float kMaxMovedCDSize = 1002.0f;

Point EventPoint(EventRef event) {
  HIPoint location{0, 0};
  GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof location, nullptr, &location);
  return Point{SInt16(location.y), SInt16(location.x)};
}

UInt32 ModifiersOf(EventRef event) {
  UInt32 modifiers = 0;
  GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
  return modifiers;
}

}  // namespace

OSStatus appEventHandler(EventHandlerCallRef, EventRef event, void* object) {
  auto* ui = static_cast<C_CoverArtUI*>(object);
  if (!ui) return eventNotHandledErr;
  switch (GetEventClass(event)) {
    case kEventClassCommand: {
      if (GetEventKind(event) != kEventCommandProcess) break;
      HICommand command{};
      if (GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr,
                            &command) != noErr)
        break;
      return ui->Command(command.commandID, command.menu.menuItemIndex, command.menu.menuRef);
    }
    case kEventClassMouse:
      if (GetEventKind(event) == kEventMouseMoved) {
        ui->Modifiers(ModifiersOf(event));
        ui->MouseMove(EventPoint(event));
      } else if (GetEventKind(event) == kEventMouseWheelMoved) {
        ui->Modifiers(ModifiersOf(event));
        SInt32 delta = 0;
        GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta, nullptr, &delta);
        ui->ScrollWheel(int(delta));
      }
      break;
    default: break;
  }
  return eventNotHandledErr;
}

OSStatus iTunesWindowEventHandler(EventHandlerCallRef, EventRef event, void* object) {
  static double lastClickTime = 0;
  auto* ui = static_cast<C_CoverArtUI*>(object);
  if (!ui) return eventNotHandledErr;
  const UInt32 kind = GetEventKind(event);
  switch (GetEventClass(event)) {
    case kEventClassMouse: {
      ui->Modifiers(ModifiersOf(event));
      if (kind != kEventMouseDown) break;
      ui->iTunesWindowEvent(true);
      // In full screen the press reaches the frame's mouse polling instead.
      if (ui->FullScreen()) return noErr;
      const Point p = EventPoint(event);
      if (ui->IsInContent(p)) {
        EventMouseButton button = kEventMouseButtonPrimary;
        GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof button, nullptr, &button);
        const double now = GetEventTime(event);
        // A clock that went back (a new virtual clock) is no double-click either.
        if (now - lastClickTime >= kDoubleClick_s || now < lastClickTime) {
          ui->MouseDown(p, int(button));
          lastClickTime = now;
        } else {
          // A third quick press counts as a single one again.
          ui->DoubleClick(p);
          lastClickTime = 0;
        }
      } else {
        ui->iTunesSpecial(p);
      }
      break;
    }
    case kEventClassWindow:
      switch (kind) {
        case kEventWindowBoundsChanged: {
          Rect bounds{0, 0, 0, 0};
          if (GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof bounds, nullptr,
                                &bounds) == noErr)
            ui->iTunesResize(&bounds);
          break;
        }
        case kEventWindowActivated: ui->iTunesActivate(); break;
        case kEventWindowDeactivated: ui->iTunesDeactivate(); break;
        default: break;
      }
      break;
    default: break;
  }
  return eventNotHandledErr;
}

void C_CoverArtUI::Modifiers(unsigned long modifiers) {
  m_ControlKey = (modifiers & controlKey) != 0;
  m_OptionKey = (modifiers & optionKey) != 0;
  if (m_ControlKey || m_OptionKey) m_SizeEasingRate = 0.13f;

  // The stability mode's armed step runs on the first mouse event after the arming (the
  // jiggle's synthetic moves make sure there is one).
  if (!m_Stability || m_JiggleCounter < 1 || m_ControlKey) return;
  if (m_JiggleCounter == 1) {
    if (!m_WindowShown) {
      if (m_LaunchAction == 3)
        ShowMarlivo_2();
      else if (m_LaunchAction == 4)
        FullScreenClick_2();
    } else {
      const bool wasFullScreen = FullScreen();
      ShowMarlivo();
      if (SafeView() != m_AfterView && (!m_BeforeView || wasFullScreen)) iTunesView(SafeView());
    }
  }
  --m_JiggleCounter;
}

void C_CoverArtUI::MouseDown(Point p, int button) {
  m_TrackChangeHold = 1;
  if (button == kEventMouseButtonSecondary || (button == kEventMouseButtonPrimary && m_ControlKey)) {
    m_PressTaken = 1;
    if (!m_FullScreen && m_PluginMenu) PopUpMenuSelect(m_PluginMenu, p.v, p.h, 0);
    return;
  }
  if (button != kEventMouseButtonPrimary) return;

  Point local = p;
  if (m_Port) {
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(m_Port);
    GlobalToLocal(&local);
    SetPort(saved);
    // The hit test below looks at the mouse point; the frame's sampling may not have seen the
    // mouse where it was pressed (a press without moves before it), so it starts from here and
    // the first frame of the drag moves from the press, not from an older place.
    m_MousePoint = local;
    m_PrevPoint = local;
  }
  m_MouseDown = 1;
  m_DownPoint = local;
  if (IsMouseOnCD()) {
    m_DragRotation = 1;
    SpinSpeed(0);
    DestAngle(m_Angle);
  }
  m_ScreenLayout.ClearDeltaMouse();
}

void C_CoverArtUI::MouseUp() {
  m_SliderLive = 0;
  m_DragRotation = 0;
  m_MouseDown = 0;
  m_HostWindowResizing = 0;
  if (!m_HostPrefsOpen) InstallTimer();
  if (!m_ToolbarWindow.IsHidden() && m_HostWindow) ReattachToolbar();
}

void C_CoverArtUI::MouseMove(Point p) {
  static bool seen = false;
  static float omx = 0;
  if (!seen) {
    omx = p.h;
    seen = true;
  }
  InitCursor();
  m_CursorShown = 1;
  m_CursorCountdown = 60;

  // One pixel to the right is one size unit of the case; ten pixels one unit of the text.
  if (m_ControlKey) {
    float size = m_CDSize - (omx - float(p.h));
    if (size < 0) size = 0;
    if (size > kMaxMovedCDSize) size = kMaxMovedCDSize;
    CDSize(size);
  }
  if (m_OptionKey) {
    const float size = m_TextSize + (omx - float(p.h)) / -10.0f;
    TextSize(size <= 0 ? 1.0f : size);
  }
  omx = p.h;
  if (m_MouseDown) m_SpinStopState = 0;
}

void C_CoverArtUI::MouseDowniTunesControl() { RemoveTimer(); }

void C_CoverArtUI::DoubleClick(Point) {
  m_PressTaken = 1;
  if (IsMouseOnCD())
    DoubleClickCD();
  else
    DoubleClickLyrics();
}

bool C_CoverArtUI::IsInContent(Point p) {
  if (!m_WindowShown || !m_Port) return false;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  SetPort(m_Port);
  GlobalToLocal(&p);
  SetPort(saved);
  return PtInRect(p, &m_DrawRect);
}

void C_CoverArtUI::MouseUpdate() {
  Point p;
  GetMouse(&p);
  m_PrevPoint = m_MousePoint;
  m_MouseDelta.v = SInt16(p.v - m_MousePoint.v);
  m_MouseDelta.h = SInt16(p.h - m_MousePoint.h);
  m_MousePoint = p;
  // Dragging beside the case scrolls the lyrics.
  if (m_MouseDown && !m_DragRotation && !m_HostWindowResizing) m_ScreenLayout.DeltaMouse(m_MouseDelta.v);
}

void C_CoverArtUI::MouseRotate() {
  static int wasDown = 0;
  if (m_MouseDown && m_DragRotation) {
    const int dh = m_MouseDelta.h, dv = m_MouseDelta.v;
    const bool front = IsNear(m_Angle, 0, 10);
    // Angles are kept in (-180, 180): the back is near either end.
    const bool back = IsNear(std::fabs(m_Angle), 180, 10);
    int axis = m_HorizontalSpin;
    float drag;
    if (axis == 0) {
      drag = float(dh);
      if (std::abs(dh) < std::abs(dv)) {
        if (back) m_Flipped = !m_Flipped;
        if (front || back) axis = 1;
      }
    } else {
      drag = float(dv);
      if (std::abs(dv) < std::abs(dh)) {
        if (back) m_Flipped = !m_Flipped;
        if (front || back) axis = 0;
      }
    }
    HorizontalSpin(axis != 0);
    SpinSpeed(0);
    DestAngle(m_DestAngle + kDegreesPerPixel * drag);
  }
  // Released: the case keeps the speed of its last frame.
  if (wasDown && !m_MouseDown) SpinSpeed((m_Angle - m_PrevAngle) * 10.0f);
  wasDown = m_MouseDown;
}

void C_CoverArtUI::HorizontalSpin(bool on) { m_HorizontalSpin = on ? 1 : 0; }

void C_CoverArtUI::PollMouse() {
  if (!m_WindowShown) return;
  if (m_FullScreen && m_CursorCountdown > 0) {
    --m_CursorCountdown;
    if (m_CursorCountdown == 1) HideCursor();
  }
  if (m_MouseDown) {
    if (!StillDown()) MouseUp();
    return;
  }
  if (m_PressTaken) {
    if (!StillDown()) m_PressTaken = 0;
    return;
  }
  // A press the window handler did not see (full screen, or one that began elsewhere).
  if (StillDown()) {
    Point global;
    GetGlobalMouse(&global);
    MouseDown(global, kEventMouseButtonPrimary);
  }
}

bool C_CoverArtUI::IsMouseOnCD() {
  if (!m_Port) return false;
  const Rect view = iTunes7ViewBounds();
  const GLRect bounds = m_GLContext.GLBounds();
  const int x = m_MousePoint.h - view.left, y = m_MousePoint.v - view.top;
  if (!(x > 0 && y > 0 && x < bounds.width && y < bounds.height)) return false;
  return m_ScreenLayout.IsMouseOnCD(Point{SInt16(y), SInt16(x)});
}

void C_CoverArtUI::DoubleClickCD() {
  if (m_SpinStopState == 1 || m_SpinStopState == 2) {
    // Stopping at or stopped at the front: on to the back.
    m_SpinStopState = 3;
    SpinSpeed(100);
  } else {
    // Round to the front the short way.
    m_SpinStopState = 1;
    SpinSpeed(m_Angle <= 0 ? 100.0f : -100.0f);
  }
}

void C_CoverArtUI::DoubleClickLyrics() {
  if (!m_ScreenLayout.IsLyricsAtTop()) {
    m_ScreenLayout.LyricsToTop(true);
  } else {
    // From the top to the end: the next frames clamp the target to the last position.
    m_ScreenLayout.DeltaMouse(-7 * m_ScreenLayout.SongArtistAlbum()->NumLines());
  }
}

void C_CoverArtUI::ScrollWheel(int delta) { m_ScreenLayout.DeltaMouse(2 * delta); }

void C_CoverArtUI::UpArrow() { ScrollWheel(10); }

void C_CoverArtUI::DownArrow() { ScrollWheel(-10); }

OSStatus C_CoverArtUI::EscapeKeyPressed_1() {
  if (m_HostMinimized && !m_FullScreenTarget) iTunesMiniScript(false);
  if (!m_Stability || (m_BeforeView && !m_FullScreenTarget)) return EscapeKeyPressed();
  if (!m_WindowShown) {
    if (!m_EscapeKey) return eventNotHandledErr;
    iTunesView(SafeView());
    m_LaunchAction = 2;
    m_LaunchCountdown = 4;
    m_RememberedFullScreenTarget = m_FullScreenTarget;
  } else {
    EscapeKeyPressed();
    if (SafeView() != m_AfterView) iTunesView(SafeView());
  }
  return m_EscapeKey ? noErr : eventNotHandledErr;
}

OSStatus C_CoverArtUI::EscapeKeyPressed() {
  if (!m_WindowShown && !m_EscapeKey) return eventNotHandledErr;
  if (m_HostWindow) SelectWindow(m_HostWindow);
  if (!m_FullScreenTarget) {
    ExecuteAppleScript("iTunesControl.scpt", "escapekey");
  } else {
    if (m_HostWindow) ActivateWindow(m_HostWindow, true);
    ExecuteAppleScript("iTunesControl.scpt", "cfsafe");
    ExecuteAppleScript("iTunesControl.scpt", "fullscreenon");
  }
  return noErr;
}

void C_CoverArtUI::EscapeKeyPressed_2() {
  if (m_HostWindow) ActivateWindow(m_HostWindow, true);
  ExecuteAppleScript("iTunesControl.scpt", "cfsafe");
  iTunesView(SafeView());
  m_LaunchAction = 1;
  m_LaunchCountdown = 4;
  if (m_RememberedFullScreenTarget) m_FullScreenTarget = 1;
}
