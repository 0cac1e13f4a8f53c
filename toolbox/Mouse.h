// The mouse as the program sees it: where it is (local to the current port or global),
// whether its button is down, and the cursor's visibility.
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

namespace toolbox {
bool IsCursorHidden();
}  // namespace toolbox
