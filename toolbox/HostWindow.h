// Windows as a host program and the tests see them: the widget behind a toolbox window, the
// window of a widget, and the host's own main window made a toolbox window that plug-ins can
// install handlers on and query.
#pragma once

#include <functional>

#include "toolbox/MacTypes.h"
#include "toolbox/MacWindows.h"

class QWidget;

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

// Qt's keyboard modifiers as Carbon modifier bits: Shift is shiftKey, Ctrl controlKey, Alt
// optionKey and Meta cmdKey.
UInt32 CarbonModifiers(int qtModifiers);

// Called with every alpha a window is given (tests follow fades with it); empty: none.
void SetWindowAlphaObserver(std::function<void(WindowRef, float)> observer);

}  // namespace toolbox
