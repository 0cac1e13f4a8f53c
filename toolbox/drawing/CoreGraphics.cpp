// Core Graphics contexts on window ports: ending one lets the window system catch up with the
// window, so that each step of a blocking loop reaches the screen.
#include "toolbox/CoreGraphics.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <cstdarg>

#include "toolbox/MacWindows.h"
#include "toolbox/internal/WindowsImpl.h"

// Ends port contexts with a synchronous repaint, and turns synthetic mouse and key calls into Qt
// events for the program's own windows. A mouse call finds its target with WindowAt and queues its
// events through Post. A key call goes to the focused window or, failing that, the front one,
// unless ShortcutAction finds an action to trigger instead. Modifier key calls only change
// g_postedModifiers, which later mouse and key calls read. Without a QApplication the posted state
// is still updated, but no event is queued.
struct CGContext {
  CGrafPtr port;
};

OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context) {
  if (!port || !context) return paramErr;
  *context = new CGContext{port};
  return noErr;
}

OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context) {
  // The context must be ended on the port it was begun on; on a mismatch it is left undeleted and
  // the caller's pointer stays as it was.
  if (!port || !context || !*context || (*context)->port != port) return paramErr;
  delete *context;
  *context = nullptr;
  WindowRef window = GetWindowFromPort(port);
  // By now the context is gone, so a hidden window or a missing application only skips the repaint
  // and the call still succeeds.
  if (window && window->widget && window->widget->isVisible() && QCoreApplication::instance()) {
    // What changed is sent to the window system and the window repaints; input, timers and
    // sockets wait, so nothing of the program runs inside a fade.
    toolbox::HoldEventDelivery(true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    toolbox::HoldEventDelivery(false);
  }
  return noErr;
}

namespace {

// Buttons held after the latest CGPostMouseEvent; the next call compares its own set with this one
// to choose between press, release and move.
Qt::MouseButtons g_postedButtons = Qt::NoButton;
Qt::KeyboardModifiers g_postedModifiers = Qt::NoModifier;

bool HasWindowSystem() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// The window a synthetic event at the global point goes to: the front toolbox window that
// shows it, else whatever top-level window of the program is there.
QWindow* WindowAt(QPoint global) {
  for (WindowRef w : toolbox::AllWindows()) {
    if (!toolbox::IsShown(w)) continue;
    Rect r;
    GetWindowBounds(w, kWindowStructureRgn, &r);
    // Right and bottom edges are exclusive: a window from 10 to 110 takes x = 10 to 109, so two
    // adjoining windows never both claim a point.
    if (global.x() >= r.left && global.x() < r.right && global.y() >= r.top && global.y() < r.bottom) {
      // Asking for the id forces the native window into being; without it windowHandle() could be
      // null for a widget that was never shown.
      w->widget->winId();
      toolbox::WatchWindow(w);
      return w->widget->windowHandle();
    }
  }
  if (QWidget* top = QApplication::topLevelAt(global)) return top->windowHandle();
  return nullptr;
}

void Post(QWindow* window, QEvent::Type type, QPoint global, Qt::MouseButton button, Qt::MouseButtons held) {
  // With the window's geometry at (100, 50), the global point (130, 70) becomes local (30, 20).
  const QPointF local = QPointF(global - window->geometry().topLeft());
  // The event must be on the heap, because the queue takes ownership and deletes it after
  // delivery.
  QCoreApplication::postEvent(window,
                              new QMouseEvent(type, local, local, QPointF(global), button, held, g_postedModifiers));
}

Qt::Key KeyFor(CGCharCode character, CGKeyCode code) {
  // The key code wins over the character, which is consulted only for codes not listed here.
  switch (code) {
    case 36: return Qt::Key_Return;
    case 48: return Qt::Key_Tab;
    case 49: return Qt::Key_Space;
    case 51: return Qt::Key_Backspace;
    case 53: return Qt::Key_Escape;
    case 76: return Qt::Key_Enter;
    case 123: return Qt::Key_Left;
    case 124: return Qt::Key_Right;
    case 125: return Qt::Key_Down;
    case 126: return Qt::Key_Up;
    default: break;
  }
  // Qt numbers letter keys by their capitals, so 'c' becomes Key_A + 2, which is Key_C.
  if (character >= 'a' && character <= 'z') return Qt::Key(Qt::Key_A + (character - 'a'));
  if (character >= 0x20 && character < 0x7F) return Qt::Key(character);  // Qt's codes of ASCII keys
  return Qt::Key_unknown;
}

void CollectActions(const QList<QAction*>& actions, std::vector<QAction*>* out) {
  for (QAction* action : actions) {
    out->push_back(action);
    if (QMenu* menu = action->menu<QMenu*>()) CollectActions(menu->actions(), out);
  }
}

// What a real key press would do first: trigger the enabled action of the window (or of a
// shown menu in its menu bar) whose shortcut the key is.
QAction* ShortcutAction(QWidget* window, const QKeySequence& key) {
  std::vector<QAction*> actions;
  CollectActions(window->actions(), &actions);
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (auto* bar = qobject_cast<QMenuBar*>(child)) {
      for (QAction* menu : bar->actions())
        if (menu->isVisible()) CollectActions({menu}, &actions);
    } else if (!qobject_cast<QMenu*>(child)) {
      CollectActions(child->actions(), &actions);
    }
  }
  // The first enabled match in collection order wins, so a disabled action with the same shortcut
  // does not block a later one.
  for (QAction* action : actions)
    if (action->isEnabled() && action->shortcuts().contains(key)) return action;
  return nullptr;
}

}  // namespace

CGError CGPostMouseEvent(CGPoint position, boolean_t updateCursor, CGButtonCount buttonCount, boolean_t down, ...) {
  Qt::MouseButtons held = down ? Qt::LeftButton : Qt::NoButton;
  va_list more;
  va_start(more, down);
  // One int is read for each button after the first, up to the third: a count of 3 followed by 0,
  // 1 adds only the middle button.
  for (CGButtonCount i = 2; i <= buttonCount && i <= 3; ++i)
    if (va_arg(more, int)) held |= i == 2 ? Qt::RightButton : Qt::MiddleButton;
  va_end(more);
  const QPoint global(int(std::lround(position.x)), int(std::lround(position.y)));
  const Qt::MouseButtons before = g_postedButtons;
  // Stored before the early returns, so the next call compares against this state even if no
  // window received an event.
  g_postedButtons = held;
  if (!HasWindowSystem()) return kCGErrorSuccess;
  if (updateCursor) QCursor::setPos(global);
  QWindow* window = WindowAt(global);
  if (!window) {
    toolbox::NoteMouseButtons(held, QPointF(global));
    return kCGErrorSuccess;
  }
  bool pressedOrReleased = false;
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    // Going from left held to right held posts a left release, then a right press, both carrying
    // the new set of held buttons.
    if ((before & button) == (held & button)) continue;
    Post(window, (held & button) ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, global, button, held);
    pressedOrReleased = true;
  }
  if (!pressedOrReleased) Post(window, QEvent::MouseMove, global, Qt::NoButton, held);
  return kCGErrorSuccess;
}

CGError CGPostKeyboardEvent(CGCharCode character, CGKeyCode code, boolean_t down) {
  Qt::KeyboardModifier modifier = Qt::NoModifier;
  switch (code) {
    case 55:
    case 59:
    case 62: modifier = Qt::ControlModifier; break;
    case 56:
    case 60: modifier = Qt::ShiftModifier; break;
    case 58:
    case 61: modifier = Qt::AltModifier; break;
    default: break;
  }
  if (modifier != Qt::NoModifier) {
    if (down)
      g_postedModifiers |= modifier;
    else
      g_postedModifiers &= ~Qt::KeyboardModifiers(modifier);
    return kCGErrorSuccess;
  }
  if (!HasWindowSystem()) return kCGErrorSuccess;
  QWindow* window = QGuiApplication::focusWindow();
  if (!window)
    if (WindowRef front = FrontWindow()) {
      // As in WindowAt, the native window has to exist before its handle is taken.
      front->widget->winId();
      toolbox::WatchWindow(front);
      window = front->widget->windowHandle();
    }
  if (!window) return kCGErrorSuccess;
  const Qt::Key key = KeyFor(character, code);
  const Qt::KeyboardModifiers modifiers = g_postedModifiers;
  QString text;
  // Case follows the posted modifiers, not the character given: 'A' without Shift types "a".
  // Control combinations and control characters carry no text.
  if (character >= 0x20 && character < 0x7F && !(modifiers & Qt::ControlModifier))
    text = (modifiers & Qt::ShiftModifier) ? QString(QChar(character)).toUpper() : QString(QChar(character)).toLower();
  QWidget* top = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowHandle() == window) top = w;
  if (top && key != Qt::Key_unknown) {
    // With Command posted down, 's' is looked up as Ctrl+S.
    if (QAction* action = ShortcutAction(top, QKeySequence(QKeyCombination(modifiers, key)))) {
      // Later, from the event loop, as the key itself would have arrived.
      if (down)
        QTimer::singleShot(0, action, [action = QPointer<QAction>(action)] {
          if (action) action->trigger();
        });
      // A matching key up is swallowed too, so the action runs once, on the press, and the window
      // sees neither event.
      return kCGErrorSuccess;
    }
  }
  QCoreApplication::postEvent(window,
                              new QKeyEvent(down ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, text));
  return kCGErrorSuccess;
}

CGError CGSetLocalEventsSuppressionInterval(double) { return kCGErrorSuccess; }

CGError CGWarpMouseCursorPosition(CGPoint position) {
  if (HasWindowSystem()) QCursor::setPos(int(std::lround(position.x)), int(std::lround(position.y)));
  return kCGErrorSuccess;
}
