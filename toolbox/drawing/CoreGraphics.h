// Core Graphics contexts on window ports, and synthetic mouse and key events posted into the
// program's own event queue.
#pragma once

#include "toolbox/Displays.h"
#include "toolbox/MacTypes.h"

struct CGContext;
using CGContextRef = CGContext*;

// A drawing context on the port.  Ending it brings what changed in the window (its alpha in
// particular) to the screen before the call returns, so a blocking loop of alpha steps shows
// every step.  Begin and end come in pairs.
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* context);
OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* context);

using CGButtonCount = UInt32;
using CGCharCode = UInt16;
using CGKeyCode = UInt16;

// A mouse event posted into the program's own event queue: it reaches the window under the
// point (a toolbox window first, shown or shown offscreen) when the event loop next runs, as a
// move, or as a press or release of each button whose state changed.  The first button's state
// is mouseButtonDown; further buttons (secondary, tertiary) follow as int arguments.  The
// visible cursor moves only with updateMouseCursorPosition.
CGError CGPostMouseEvent(CGPoint mouseCursorPosition, boolean_t updateMouseCursorPosition, CGButtonCount buttonCount,
                         boolean_t mouseButtonDown, ...);
// A key posted the same way to the focused window (or the front toolbox window).  Modifier
// keys (Command 55, Shift 56, Option 58, Control 59) only change the modifiers of later keys.
// Command and Control both become Qt's Ctrl, the key that Linux shortcuts use; a key with a
// menu shortcut of that window triggers the shortcut's action instead of being typed.
CGError CGPostKeyboardEvent(CGCharCode keyChar, CGKeyCode virtualKey, boolean_t keyDown);
// How long the user's own input is held back after a synthetic event: never, here.
CGError CGSetLocalEventsSuppressionInterval(double seconds);
CGError CGWarpMouseCursorPosition(CGPoint newCursorPosition);
