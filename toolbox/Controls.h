// Controls of a window made from a window file: found by window, four-character signature
// and number (the widget's `signature` and `controlId` properties), with their bounds.
#pragma once

#include "toolbox/MacTypes.h"
#include "toolbox/MacWindows.h"

struct OpaqueControlRef;
using ControlRef = OpaqueControlRef*;

struct ControlID {
  OSType signature;
  SInt32 id;
};

enum : OSStatus { errUnknownControl = -30584, errItemNotControl = -30581 };

// The first widget of the window, in the window file's order, whose `signature` is the four
// characters of id->signature and whose `controlId` (0 when it has none) is id->id.
// errUnknownControl, with *outControl null, when there is none.
OSStatus GetControlByID(WindowRef window, const ControlID* id, ControlRef* outControl);
// Bounds in the window's port coordinates (y downward from the content's top-left corner).
Rect* GetControlBounds(ControlRef control, Rect* bounds);
void SetControlBounds(ControlRef control, const Rect* bounds);
WindowRef GetControlOwner(ControlRef control);
OSStatus GetControlID(ControlRef control, ControlID* id);
