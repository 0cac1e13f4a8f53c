// Where the floating toolbar lies on the host window: a strip along the bottom edge of the
// host's visualizer area, over the rows the drawing area leaves to it.
#pragma once

#include "toolbox/MacWindows.h"

// The strip's height, which the drawing area gives up at its bottom while the toolbar is shown.
constexpr int kToolbarHeight = 26;
// How far the strip's bottom lies above the host window's bottom when the visualizer area's
// own bottom is not known: the height of the bar a host keeps beneath its visualizer area.
constexpr int kToolbarDefaultLift = 28;

// How far the visualizer area's bottom edge lies above the bottom of the host window's port:
// `drawRect` in `port`'s coordinates, when `port` is the host window's own (the docked view);
// otherwise kToolbarDefaultLift.
int ToolbarLift(WindowRef hostWindow, CGrafPtr port, const Rect& drawRect);

// The strip's structure bounds on a host window with global port bounds `b`: its full width,
// its bottom `lift` pixels above the window's bottom and its top at `top`.
Rect ToolbarStrip(const Rect& b, int lift, int top);
