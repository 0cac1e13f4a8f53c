// The inside of windows, controls and event targets, shared by the toolbox's window, control,
// menu and event code.  Not part of the plug-in's view of the platform.
#pragma once

#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <vector>

#include "toolbox/CarbonEvents.h"
#include "toolbox/Controls.h"
#include "toolbox/MacWindows.h"

struct OpaqueEventHandlerRef {
  OpaqueEventHandlerRef();
  ~OpaqueEventHandlerRef();
  OpaqueEventHandlerRef(const OpaqueEventHandlerRef&) = delete;
  OpaqueEventHandlerRef& operator=(const OpaqueEventHandlerRef&) = delete;
  OpaqueEventTargetRef* target = nullptr;  // null once the target has gone
  EventHandlerUPP proc = nullptr;
  void* userData = nullptr;
  std::vector<EventTypeSpec> types;
  bool removed = false;
};

struct OpaqueEventTargetRef {
  ~OpaqueEventTargetRef();
  // In installation order; the dispatch runs them from the back.
  std::vector<std::shared_ptr<OpaqueEventHandlerRef>> handlers;
  OpaqueEventTargetRef* parent = nullptr;
};

struct OpaqueControlRef {
  QPointer<QWidget> widget;
  WindowRef window = nullptr;
  ControlID id{0, 0};
  SRefCon reference = nullptr;
  ControlActionUPP action = nullptr;
  UInt32 command = 0;
  // Widgets without a value of their own keep it here, with their range; a pop-up keeps a
  // value outside its items here while it shows none.
  SInt32 value = 0, minimum = -32768, maximum = 32767;
  bool holdsValue = false;
  // A check box that does not toggle itself: its state when the press began.
  int stateAtPress = 0;
  // The user moved a slider by a page or a step: its next value change is live tracking.
  bool userAction = false;
  std::shared_ptr<OpaqueEventTargetRef> target;
};

struct OpaqueWindowPtr {
  QPointer<QWidget> widget;   // the top-level window
  QPointer<QWidget> content;  // the port's area: the window itself, or a part of a host window
  bool ownsWidget = true;
  CGrafPtr port = nullptr;
  bool ownsPort = true;
  float alpha = 1.0f;
  WindowClass windowClass = kDocumentWindowClass;
  WindowGroupRef group = nullptr;
  WindowRef sheetParent = nullptr;
  std::shared_ptr<OpaqueEventTargetRef> target;
  // The content bounds the last bounds-changed event announced (global coordinates).
  Rect announcedContent{0, 0, 0, 0};
  std::map<const QWidget*, std::unique_ptr<OpaqueControlRef>> controls;
  QObject* widgetFilter = nullptr;
  bool windowFiltered = false;  // the filter also watches the widget's QWindow
  // Something was presented in the window's port (a swap, or QuickDraw flushing a copy).
  bool presented = false;
  // A host window of a headless run: never mapped, yet shown as far as the program knows.
  bool shownOffscreen = false;
  // The program has put the window somewhere (a move of its origin), or it has been shown.
  // Until then a window with a title bar keeps the first place the toolbox gives it beside
  // the host's window, following that window as it moves.
  bool placed = false;
};

namespace toolbox {

// The widgets of a window file, or null with a line on standard error that `who` begins.
QWidget* LoadWindowFile(const char* path, const char* who);

// Shown on the screen, or shown offscreen.
bool IsShown(WindowRef window);
// Every window, front to back as the program brought them forward.
std::vector<WindowRef>& AllWindows();
bool IsKnownWindow(WindowRef window);
// Brings the window to the front of the order FrontWindow reports.
void MoveToFront(WindowRef window);
// The content's bounds in global coordinates.
Rect ContentBounds(WindowRef window);
// Brings the shown floating windows above `host` (a host's own window that has just reached
// the screen), transient for it.
void RaiseFloatingWindows(WindowRef host);
// Gives the window its first place beside the host's window when it is a window with a title
// bar that nobody has placed yet; `opening`: it is about to be shown, so it also keeps clear of
// the other windows shown.
void PlaceFirst(WindowRef window, bool opening);
// Sends the bounds-changed event when the content bounds differ from the announced ones; the
// window's own port takes the new size first, so handlers see it.
void AnnounceBounds(WindowRef window, UInt32 attributes);
// Watches the window's widget (and its QWindow once it has one) and turns window-system input
// into Carbon events for the window's target.
void WatchWindow(WindowRef window);
// Stops watching before the window goes.
void UnwatchWindow(WindowRef window);
// The control record of a widget of the window, made on first use.
ControlRef ControlOfWidget(WindowRef window, QWidget* widget);
// Gives every widget of a new window what the window file means for it: separators in
// pop-ups, and a control record for widgets that send commands.
void PrepareControls(WindowRef window);
// Connects the widget's user signals to commands and live tracking (once per widget).
void ConnectControl(ControlRef control);
// Sends the command to `target` (the application's when null), with the present keyboard
// modifiers; one that no handler takes goes to the host's fallback.
OSStatus SendCommand(const HICommand& command, EventTargetRef target);
// The menu of a pop-up's items, made on first use and owned by the toolbox.
MenuRef PopupMenuOf(QWidget* comboBox);
// Sends `event` to the window's target; true when a handler took it.
bool SendToWindow(WindowRef window, EventRef event);
// Plain text in and out of widgets that take '&' as a shortcut mark.
QString WithoutMnemonics(const QString& text);
QString WithMnemonicsEscaped(QString text);
// While held, events posted to the main queue wait even when Qt's events are processed.
void HoldEventDelivery(bool hold);
// The mouse buttons held and where the mouse is, as the last mouse event said.
void NoteMouseButtons(Qt::MouseButtons buttons, QPointF global);

}  // namespace toolbox
