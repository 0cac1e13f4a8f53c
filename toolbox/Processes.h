// The program's own process: bringing it to the front.
#pragma once

#include "toolbox/MacTypes.h"

struct ProcessSerialNumber {
  UInt32 highLongOfPSN;
  UInt32 lowLongOfPSN;
};

enum : UInt32 { kNoProcess = 0, kSystemProcess = 1, kCurrentProcess = 2 };

OSErr GetCurrentProcess(ProcessSerialNumber* psn);
// Only the current process can be brought forward: its front window (or the active one) is
// raised and activated.  procNotFound for any other process.
OSErr SetFrontProcess(const ProcessSerialNumber* psn);

enum : OSErr { procNotFound = -600 };
