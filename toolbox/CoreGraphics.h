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
