// The program's own process: bringing it to the front, and what the system says about itself.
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

enum : OSType { gestaltSystemVersion = FOUR_CHAR_CODE("sysv") };
enum : OSErr { gestaltUndefSelectorErr = -5551 };
// gestaltSystemVersion answers 0x1049 (the system version the plug-in was made for, as BCD);
// other selectors are undefined.
OSErr Gestalt(OSType selector, SInt32* response);
