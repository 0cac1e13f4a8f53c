// Windows as a host program and the tests see them: the widget behind a toolbox window, the
// window of a widget, and the host's own main window made a toolbox window that plug-ins can
// install handlers on and query.
#pragma once

#include <functional>

#include "toolbox/MacTypes.h"
#include "toolbox/MacWindows.h"

class QMenuBar;
class QKeyEvent;
class QMenu;
class QWidget;
struct HICommand;
struct OpaqueMenuRef;

namespace toolbox {

QWidget* WindowWidget(WindowRef window);
// The toolbox window whose top-level widget holds `widget`; null when there is none.
WindowRef WindowOfWidget(const QWidget* widget);

// Makes the host's window a toolbox window.  `content` is the part of it that `port` covers
// (its global port bounds); the host keeps owning widget and port, and the window's input
// reaches the window's event target like that of any toolbox window.
WindowRef NewHostWindow(QWidget* window, QWidget* content, CGrafPtr port);
// The host gave the window a new port (full screen and back).
void SetHostWindowPort(WindowRef window, CGrafPtr port);
// A headless host's window counts as shown (IsWindowVisible, FrontWindow, synthetic events)
// without ever being mapped.
void SetWindowShownOffscreen(WindowRef window, bool shown);

// The one translation of a key press for the plug-in, used by every toolbox window's keyboard
// events ("kchr", "kcod") and by a host's key messages: the Mac OS Roman character (control
// characters for the named keys: arrows 28-31, Backspace 8, Delete 127, Escape 27, Return 13,
// Enter 3, Tab 9, Home 1, End 4, Page Up 11, Page Down 12; else the key's text when it is one
// ASCII character; else 0) and the Mac virtual key code (the named keys' codes, else 0).
UInt8 MacCharCode(const QKeyEvent& event);
UInt32 MacKeyCode(const QKeyEvent& event);
// Sends the key as the keyboard event the window's target gets for a key typed into it (and
// nothing else: Qt does not see it).  True when a handler took it.
bool DispatchKey(WindowRef window, const QKeyEvent& event);
// Headless runs have no pointer: GetMouse, GetGlobalMouse and Button answer from the last mouse
// event delivered to a toolbox window instead of asking the window system.
void SetMouseFromEventsOnly(bool on);

// Qt's keyboard modifiers as Carbon modifier bits: Shift is shiftKey, Ctrl controlKey, Alt
// optionKey and Meta cmdKey.
UInt32 CarbonModifiers(int qtModifiers);

// The host's menu bar: the root menu, where InsertMenu puts menus.  Null: none.  Menus inserted
// into the bar while there was none join the new bar.
void SetHostMenuBar(QMenuBar* menuBar);
// The program's own menu bar (SetMenuBarFromNib) the first time it is asked for, to be laid
// along the top of a document window; null afterwards and when there is none.
QMenuBar* TakeProgramMenuBar();
// What the host does with a command no handler took (its own quit, full screen, escape...).
void SetCommandFallback(std::function<void(const HICommand& command)> fallback);
// Replaces the interactive pop-up menu (headless runs and tests): called with the menu and the
// point PopUpMenuSelect shows it at, it answers the item chosen (0: none) without showing it.
void SetPopUpMenuChooser(std::function<UInt16(OpaqueMenuRef* menu, Point where)> chooser);
// The QMenu behind a menu (null for pop-up controls' and the root menu).
QMenu* MenuWidget(OpaqueMenuRef* menu);

// Called with every alpha a window is given (tests follow fades with it); empty: none.
void SetWindowAlphaObserver(std::function<void(WindowRef, float)> observer);

}  // namespace toolbox
