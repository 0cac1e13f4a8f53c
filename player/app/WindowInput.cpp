/*
 * Turns scripted mouse, wheel and key steps into input events, and carries the player's own
 * commands. Mouse and wheel events are sent synchronously to the widget's QWindow, while keys go
 * directly to the toolbox's dispatcher. Commands are wrapped as menu commands and processed by the
 * toolbox; the handler here maps four codes to player actions.
 */
#include "player/app/WindowInput.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include "player/app/PlayerApp.h"
#include "toolbox/CarbonEvents.h"
#include "toolbox/host/HostWindow.h"

namespace player {
namespace {

QWindow* HandleOf(QWidget* window) {
  if (!window) return nullptr;
  // Called for its side effect: asking for the id creates the native window, without which
  // windowHandle() could return null.
  window->winId();  // a hidden window gets its QWindow too
  return window->windowHandle();
}

}  // namespace

void SendWindowMouse(QWidget* window, QPoint inWindow, ScenarioTarget::Mouse what, int clickCount,
                     unsigned scenarioModifiers) {
  using Mouse = ScenarioTarget::Mouse;
  QWindow* handle = HandleOf(window);
  // Leaves before the held buttons are touched, so a step that cannot be delivered does not change
  // them.
  if (!handle) return;
  const QPointF local(inWindow);
  const QPointF global = window->mapToGlobal(local);
  const bool secondary = what == Mouse::SecondaryDown || what == Mouse::SecondaryUp;
  const Qt::MouseButton button = what == Mouse::Move ? Qt::NoButton : secondary ? Qt::RightButton : Qt::LeftButton;
  QEvent::Type type = QEvent::MouseMove;
  if (what == Mouse::Down || what == Mouse::SecondaryDown)
    type = QEvent::MouseButtonPress;
  else if (what == Mouse::Up || what == Mouse::SecondaryUp)
    type = QEvent::MouseButtonRelease;
  // The buttons a scenario pressed stay held until it releases them, so that the moves of a drag
  // are drags (the toolbox's mouse state and StillDown follow the events).
  static Qt::MouseButtons s_held = Qt::NoButton;
  // Updated before the event is built, as Qt expects: a press lists its own button among those
  // held, a release no longer does. Down, Move, Up thus carry left, left, none. The state is
  // static and so shared by all windows.
  if (type == QEvent::MouseButtonPress)
    s_held |= button;
  else if (type == QEvent::MouseButtonRelease)
    s_held &= ~Qt::MouseButtons(button);
  const Qt::MouseButtons held = s_held;
  const Qt::KeyboardModifiers modifiers = QtModifiers(scenarioModifiers);
  QMouseEvent event(type, local, local, global, button, held, modifiers);
  QCoreApplication::sendEvent(handle, &event);
  // A click count of 2 sends a press and then a double click at the same point; the release is
  // left to a later Up step.
  if (type == QEvent::MouseButtonPress && clickCount > 1) {
    QMouseEvent twice(QEvent::MouseButtonDblClick, local, local, global, button, held, modifiers);
    QCoreApplication::sendEvent(handle, &twice);
  }
}

void SendWindowWheel(QWidget* window, QPoint inWindow, int steps) {
  QWindow* handle = HandleOf(window);
  if (!handle) return;
  const QPointF local(inWindow);
  // Qt counts the wheel in eighths of a degree, and a usual notch of 15 degrees is 120, so 3 steps
  // send 360 and -1 sends -120. The pixel delta stays empty.
  QWheelEvent event(local, window->mapToGlobal(local), QPoint(), QPoint(0, steps * 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(handle, &event);
}

// One call is a whole keystroke, press then release with the same key, modifiers and text, so a
// key cannot be held across steps this way.
void SendWindowKey(WindowRef window, const std::string& name, unsigned scenarioModifiers) {
  const ScenarioKey key = KeyForScenario(name, scenarioModifiers);
  const QKeyEvent press(QEvent::KeyPress, key.key, key.modifiers, key.text);
  toolbox::DispatchKey(window, press);
  const QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
  toolbox::DispatchKey(window, release);
}

bool HandleHostCommand(PlayerApp& app, UInt32 command) {
  switch (command) {
    case FOUR_CHAR_CODE("quit"): app.Quit(); return true;
    // Asks for the opposite of the visualizer's present state, so the same command enters and
    // leaves full screen.
    case FOUR_CHAR_CODE("full"): app.session().FullScreen(!app.visualizer().fullScreen()); return true;
    case FOUR_CHAR_CODE("escp"): app.session().EscapeKey(); return true;
    case FOUR_CHAR_CODE("pref"): app.Preferences(); return true;
    default: return false;
  }
}

void ProcessHostCommand(UInt32 command) {
  // Marked as coming from a menu, but with no menu reference and item 0, so a handler has only the
  // command code to go by.
  const HICommand hi{kHICommandFromMenu, command, {nullptr, 0}};
  ProcessHICommand(&hi);
}

}  // namespace player
