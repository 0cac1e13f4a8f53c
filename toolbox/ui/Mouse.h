// The mouse as the program sees it: where it is (local to the current port or global),
// whether its button is down, the cursor's visibility, and points between global and port
// coordinates.
#pragma once

#include "toolbox/MacTypes.h"

// The mouse in the current port's coordinates: for a window's port, relative to the window's
// content; for other ports, global.
void GetMouse(Point* mouseLoc);
void GetGlobalMouse(Point* globalMouse);
// Whether the primary button is held now.
Boolean Button();
// Whether the button that went down last is still held.
Boolean StillDown();

// The cursor: hidden by HideCursor, shown again by ShowCursor or InitCursor (which also makes
// it the arrow).  Calls do not nest.
void HideCursor();
void ShowCursor();
void InitCursor();

// Global to the current port's coordinates and back: for a window's port, relative to the
// window's content; other ports are global already.
void GlobalToLocal(Point* point);
void LocalToGlobal(Point* point);
// The point lies in the rectangle: top and left inclusive, bottom and right exclusive.
Boolean PtInRect(Point point, const Rect* rect);

namespace toolbox {
bool IsCursorHidden();
}  // namespace toolbox
