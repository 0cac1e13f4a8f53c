// Windows made from the bundle's window files: creation, showing and hiding, alpha, bounds,
// and the window's port for drawing.
#pragma once

#include "toolbox/MacTypes.h"

struct OpaqueWindowPtr;
using WindowRef = OpaqueWindowPtr*;
