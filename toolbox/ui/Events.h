// Classic event records, as carried by the host's event message, and their field values.
#pragma once

#include "toolbox/MacTypes.h"

using EventKind = UInt16;
using EventModifiers = UInt16;

enum : EventKind {
  nullEvent = 0,
  mouseDown = 1,
  mouseUp = 2,
  keyDown = 3,
  keyUp = 4,
  autoKey = 5,
};

// The message of a key event: character code in bits 0-7, virtual key code in bits 8-15.
enum : UInt32 { charCodeMask = 0x000000FF, keyCodeMask = 0x0000FF00 };

// Character codes of the named keys.
enum : UInt8 {
  kHomeCharCode = 1,
  kEnterCharCode = 3,
  kEndCharCode = 4,
  kBackspaceCharCode = 8,
  kReturnCharCode = 13,
  kTabCharCode = 9,
  kPageUpCharCode = 11,
  kPageDownCharCode = 12,
  kEscapeCharCode = 27,
  kLeftArrowCharCode = 28,
  kRightArrowCharCode = 29,
  kUpArrowCharCode = 30,
  kDownArrowCharCode = 31,
  kSpaceCharCode = 32,
  kDeleteCharCode = 127,
};

enum : EventModifiers {
  activeFlag = 1 << 0,
  btnState = 1 << 7,
  cmdKey = 1 << 8,
  shiftKey = 1 << 9,
  alphaLock = 1 << 10,
  optionKey = 1 << 11,
  controlKey = 1 << 12,
};

struct EventRecord {
  EventKind what;
  UInt32 message;
  UInt32 when;  // ticks (1/60 s)
  Point where;  // global coordinates
  EventModifiers modifiers;
};
