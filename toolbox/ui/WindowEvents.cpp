// Window-system input and window changes as Carbon events: every toolbox window's widget and
// QWindow are watched, and what Qt reports becomes a mouse, keyboard or window event sent to
// the window's target.  When no handler takes it, Qt's own handling runs as if nothing had
// watched.
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>

#include "toolbox/Events.h"
#include "toolbox/host/HostPort.h"
#include "toolbox/host/HostWindow.h"
#include "toolbox/internal/WindowsImpl.h"

namespace {

EventMouseButton ButtonNumber(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return kEventMouseButtonPrimary;
    case Qt::RightButton: return kEventMouseButtonSecondary;
    case Qt::MiddleButton: return kEventMouseButtonTertiary;
    case Qt::BackButton: return 4;
    case Qt::ForwardButton: return 5;
    default: return 0;
  }
}

UInt32 Chord(Qt::MouseButtons buttons) {
  UInt32 chord = 0;
  if (buttons & Qt::LeftButton) chord |= 1u << 0;
  if (buttons & Qt::RightButton) chord |= 1u << 1;
  if (buttons & Qt::MiddleButton) chord |= 1u << 2;
  return chord;
}

EventRef NewEvent(UInt32 eventClass, UInt32 kind, WindowRef window) {
  EventRef event = nullptr;
  CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
  if (window) SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
  return event;
}

void SetUInt32(EventRef event, EventParamName name, UInt32 value) {
  SetEventParameter(event, name, typeUInt32, sizeof value, &value);
}

// The mouse parameters every mouse event of a window carries.
void SetMouseParameters(EventRef event, WindowRef window, QPointF global, WindowPartCode part, UInt32 modifiers) {
  const HIPoint location{global.x(), global.y()};
  SetEventParameter(event, kEventParamMouseLocation, typeHIPoint, sizeof location, &location);
  Rect structure{0, 0, 0, 0};
  GetWindowBounds(window, kWindowStructureRgn, &structure);
  const HIPoint inWindow{global.x() - structure.left, global.y() - structure.top};
  SetEventParameter(event, kEventParamWindowMouseLocation, typeHIPoint, sizeof inWindow, &inWindow);
  SetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, sizeof part, &part);
  SetUInt32(event, kEventParamKeyModifiers, modifiers);
}

class WindowWatcher : public QObject {
 public:
  explicit WindowWatcher(WindowRef window) : m_Window(window) {}
  void Forget() { m_Window = nullptr; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool WidgetEvent(QWidget* widget, QEvent* event);
  bool MouseEvent(QMouseEvent* event);
  bool WheelEvent(QWheelEvent* event);
  bool KeyEvent(QKeyEvent* event);
  bool CloseEvent(QCloseEvent* event);
  void Paint(QWidget* widget);

  WindowRef m_Window;
  // Click counting: presses of one button close together in time and place.
  UInt64 m_LastPressMs = 0;
  QPointF m_LastPressAt;
  Qt::MouseButton m_LastButton = Qt::NoButton;
  UInt32 m_ClickCount = 0;
  // Fractions of a wheel step, kept until they make a whole one.
  int m_WheelRemainder = 0;
  // The window is on the screen (its QWindow exposed).
  bool m_Exposed = false;
};

bool WindowWatcher::eventFilter(QObject* watched, QEvent* event) {
  if (!m_Window || !toolbox::IsKnownWindow(m_Window)) return false;
  if (watched->isWidgetType()) return WidgetEvent(static_cast<QWidget*>(watched), event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: return MouseEvent(static_cast<QMouseEvent*>(event));
    case QEvent::Wheel: return WheelEvent(static_cast<QWheelEvent*>(event));
    case QEvent::KeyPress:
    case QEvent::KeyRelease: return KeyEvent(static_cast<QKeyEvent*>(event));
    case QEvent::Expose: {
      // Floating windows shown while the host's window was still on its way to the screen
      // went under it when it arrived (a window manager stacks a window above its transient
      // parent only once it knows the parent): they come up again as soon as it is there.
      const bool exposed = static_cast<QWindow*>(watched)->isExposed();
      if (exposed && !m_Exposed && !m_Window->ownsWidget) toolbox::RaiseFloatingWindows(m_Window);
      m_Exposed = exposed;
      return false;
    }
    case QEvent::Hide: m_Exposed = false; return false;
    default: return false;
  }
}

bool WindowWatcher::WidgetEvent(QWidget* widget, QEvent* event) {
  WindowRef w = m_Window;
  const bool top = widget == w->widget;
  switch (event->type()) {
    case QEvent::Paint:
      if (top && w->ownsPort) Paint(widget);
      return false;
    case QEvent::Move:
    case QEvent::Resize: {
      UInt32 user = 0;
      if (event->spontaneous())
        user =
            event->type() == QEvent::Move ? UInt32(kWindowBoundsChangeUserDrag) : UInt32(kWindowBoundsChangeUserResize);
      toolbox::AnnounceBounds(w, user);
      return false;
    }
    case QEvent::Show: toolbox::WatchWindow(w); return false;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate: {
      if (!top) return false;
      const bool active = event->type() == QEvent::WindowActivate;
      if (active) toolbox::MoveToFront(w);
      EventRef e = NewEvent(kEventClassWindow, active ? kEventWindowActivated : kEventWindowDeactivated, nullptr);
      SetEventParameter(e, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
      toolbox::SendToWindow(w, e);
      ReleaseEvent(e);
      return false;
    }
    case QEvent::Close: return top && CloseEvent(static_cast<QCloseEvent*>(event));
    default: return false;
  }
}

// The close box: a press on part inGoAway first, then the window's close event; a handler that
// takes either keeps Qt from closing (hiding) the window.  One that took it and hid the window
// itself has closed it: Qt hears the close went ahead, so that closing every window (the
// application quitting) goes on to the next one instead of stopping at this one.
bool WindowWatcher::CloseEvent(QCloseEvent* event) {
  WindowRef w = m_Window;
  EventRef press = NewEvent(kEventClassMouse, kEventMouseDown, w);
  SetMouseParameters(press, w, QCursor::pos(), inGoAway,
                     toolbox::CarbonModifiers(int(QGuiApplication::keyboardModifiers())));
  const EventMouseButton button = kEventMouseButtonPrimary;
  SetEventParameter(press, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
  SetUInt32(press, kEventParamClickCount, 1);
  bool handled = toolbox::SendToWindow(w, press);
  ReleaseEvent(press);
  if (!handled && toolbox::IsKnownWindow(w)) {
    EventRef close = NewEvent(kEventClassWindow, kEventWindowClose, nullptr);
    SetEventParameter(close, kEventParamDirectObject, typeWindowRef, sizeof w, &w);
    handled = toolbox::SendToWindow(w, close);
    ReleaseEvent(close);
  }
  if (!handled) return false;
  if (toolbox::IsKnownWindow(w) && w->widget && !w->widget->isVisible())
    event->accept();
  else
    event->ignore();
  return true;
}

bool WindowWatcher::MouseEvent(QMouseEvent* event) {
  WindowRef w = m_Window;
  UInt32 kind = kEventMouseMoved;
  if (event->type() == QEvent::MouseButtonPress)
    kind = kEventMouseDown;
  else if (event->type() == QEvent::MouseButtonRelease)
    kind = kEventMouseUp;
  else if (event->buttons() != Qt::NoButton)
    kind = kEventMouseDragged;
  toolbox::NoteMouseButtons(event->buttons(), event->globalPosition());

  if (kind == kEventMouseDown) {
    const UInt64 now = event->timestamp();
    const QPointF delta = event->globalPosition() - m_LastPressAt;
    const bool again = event->button() == m_LastButton &&
                       now - m_LastPressMs <= UInt64(QGuiApplication::styleHints()->mouseDoubleClickInterval()) &&
                       std::abs(delta.x()) <= 4 && std::abs(delta.y()) <= 4;
    m_ClickCount = again ? m_ClickCount + 1 : 1;
    m_LastPressMs = now;
    m_LastPressAt = event->globalPosition();
    m_LastButton = event->button();
  }
  EventRef e = NewEvent(kEventClassMouse, kind, w);
  SetMouseParameters(e, w, event->globalPosition(), inContent, toolbox::CarbonModifiers(int(event->modifiers())));
  const Qt::MouseButton qtButton =
      kind == kEventMouseDragged ? Qt::MouseButton(int(event->buttons()) & -int(event->buttons())) : event->button();
  const EventMouseButton button = ButtonNumber(qtButton);
  if (button) SetEventParameter(e, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
  SetUInt32(e, kEventParamMouseChord, Chord(event->buttons()));
  if (kind == kEventMouseDown || kind == kEventMouseUp) SetUInt32(e, kEventParamClickCount, m_ClickCount);
  const bool handled = toolbox::SendToWindow(w, e);
  ReleaseEvent(e);
  return handled;
}

bool WindowWatcher::WheelEvent(QWheelEvent* event) {
  WindowRef w = m_Window;
  const QPoint angle = event->angleDelta();
  const bool horizontal = angle.y() == 0 && angle.x() != 0;
  // One wheel step is 120 eighths of a degree; a finer wheel adds up to whole steps.
  m_WheelRemainder += horizontal ? -angle.x() : angle.y();
  const SInt32 steps = m_WheelRemainder / 120;
  m_WheelRemainder -= steps * 120;
  if (steps == 0) return false;
  EventRef e = NewEvent(kEventClassMouse, kEventMouseWheelMoved, w);
  SetMouseParameters(e, w, event->globalPosition(), inContent, toolbox::CarbonModifiers(int(event->modifiers())));
  const EventMouseWheelAxis axis = horizontal ? kEventMouseWheelAxisX : kEventMouseWheelAxisY;
  SetEventParameter(e, kEventParamMouseWheelAxis, typeMouseWheelAxis, sizeof axis, &axis);
  SetEventParameter(e, kEventParamMouseWheelDelta, typeSInt32, sizeof steps, &steps);
  const bool handled = toolbox::SendToWindow(w, e);
  ReleaseEvent(e);
  return handled;
}

bool WindowWatcher::KeyEvent(QKeyEvent* event) { return toolbox::DispatchKey(m_Window, *event); }

}  // namespace

bool toolbox::DispatchKey(WindowRef w, const QKeyEvent& key) {
  if (!toolbox::IsKnownWindow(w)) return false;
  const QKeyEvent* event = &key;
  UInt32 kind = kEventRawKeyUp;
  if (event->type() == QEvent::KeyPress) kind = event->isAutoRepeat() ? kEventRawKeyRepeat : kEventRawKeyDown;
  const char character = char(toolbox::MacCharCode(key));
  EventRef e = NewEvent(kEventClassKeyboard, kind, w);
  SetEventParameter(e, kEventParamKeyMacCharCodes, typeChar, 1, &character);
  SetUInt32(e, kEventParamKeyCode, toolbox::MacKeyCode(key));
  SetUInt32(e, kEventParamKeyModifiers, toolbox::CarbonModifiers(int(event->modifiers())));
  const bool handled = toolbox::SendToWindow(w, e);
  ReleaseEvent(e);
  return handled;
}

namespace {

// A window shows what was last presented in its port (a GL swap, a QuickDraw copy): in its
// "VIEW" area when it has one, else over its whole content.  Until then it looks as its file
// draws it.
void WindowWatcher::Paint(QWidget* widget) {
  WindowRef w = m_Window;
  if (!w->presented) return;
  QRect area = widget->rect();
  ControlRef view = nullptr;
  const ControlID viewID{FOUR_CHAR_CODE("VIEW"), 0};
  if (GetControlByID(w, &viewID, &view) == noErr) {
    Rect r;
    GetControlBounds(view, &r);
    area = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
  }
  QPainter painter(widget);
  painter.drawImage(area.topLeft(), toolbox::PortImage(w->port), area);
}

}  // namespace

namespace toolbox {

// The Mac virtual key codes of the keys that have one on every keyboard.
UInt32 MacKeyCode(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Return: return 36;
    case Qt::Key_Tab: return 48;
    case Qt::Key_Space: return 49;
    case Qt::Key_Backspace: return 51;
    case Qt::Key_Escape: return 53;
    case Qt::Key_Enter: return 76;
    case Qt::Key_Delete: return 117;
    case Qt::Key_Home: return 115;
    case Qt::Key_End: return 119;
    case Qt::Key_PageUp: return 116;
    case Qt::Key_PageDown: return 121;
    case Qt::Key_Left: return 123;
    case Qt::Key_Right: return 124;
    case Qt::Key_Down: return 125;
    case Qt::Key_Up: return 126;
    default: return 0;
  }
}

// The named keys by key, not by text: a synthetic press often carries none, and the window
// system's text for them differs between keyboards.
UInt8 MacCharCode(const QKeyEvent& event) {
  switch (event.key()) {
    case Qt::Key_Up: return kUpArrowCharCode;
    case Qt::Key_Down: return kDownArrowCharCode;
    case Qt::Key_Left: return kLeftArrowCharCode;
    case Qt::Key_Right: return kRightArrowCharCode;
    case Qt::Key_Escape: return kEscapeCharCode;
    case Qt::Key_Return: return kReturnCharCode;
    case Qt::Key_Enter: return kEnterCharCode;
    case Qt::Key_Tab: return kTabCharCode;
    case Qt::Key_Backspace: return kBackspaceCharCode;
    case Qt::Key_Delete: return kDeleteCharCode;
    case Qt::Key_Home: return kHomeCharCode;
    case Qt::Key_End: return kEndCharCode;
    case Qt::Key_PageUp: return kPageUpCharCode;
    case Qt::Key_PageDown: return kPageDownCharCode;
    default: break;
  }
  const QString text = event.text();
  if (text.size() == 1 && text[0].unicode() < 0x80) return UInt8(text[0].unicode());
  return 0;
}

UInt32 CarbonModifiers(int qtModifiers) {
  const auto m = Qt::KeyboardModifiers(qtModifiers);
  UInt32 out = 0;
  if (m & Qt::ShiftModifier) out |= shiftKey;
  if (m & Qt::ControlModifier) out |= controlKey;
  if (m & Qt::AltModifier) out |= optionKey;
  if (m & Qt::MetaModifier) out |= cmdKey;
  return out;
}

void WatchWindow(WindowRef w) {
  if (!IsKnownWindow(w) || !w->widget) return;
  if (!w->widgetFilter) {
    auto* watcher = new WindowWatcher(w);
    w->widgetFilter = watcher;
    w->widget->installEventFilter(watcher);
    if (w->content && w->content != w->widget) w->content->installEventFilter(watcher);
    if (w->ownsPort)
      SetPortPresentedCallback(w->port, [w] {
        if (!IsKnownWindow(w)) return;
        w->presented = true;
        if (w->widget && w->widget->isVisible()) w->widget->update();
      });
  }
  if (!w->windowFiltered && w->widget->windowHandle()) {
    w->widget->windowHandle()->installEventFilter(w->widgetFilter);
    w->windowFiltered = true;
  }
}

void UnwatchWindow(WindowRef w) {
  if (!w || !w->widgetFilter) return;
  static_cast<WindowWatcher*>(w->widgetFilter)->Forget();
  w->widgetFilter->deleteLater();
  w->widgetFilter = nullptr;
}

}  // namespace toolbox
