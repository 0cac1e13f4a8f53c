// Menus: the host's menu bar and its root menu, menus made from window files, hierarchical
// menus by ID, check marks, item texts, enabling, the hidden attribute and pop-up menus.
#pragma once

#include "toolbox/MacTypes.h"

struct OpaqueMenuRef;
using MenuRef = OpaqueMenuRef*;
using MenuHandle = MenuRef;
using MenuID = SInt16;
using MenuItemIndex = UInt16;
