// The system's microsecond counter, and a virtual clock that replaces it for deterministic runs
// (headless rendering, tests): while the virtual clock is on, time moves only when told to.
#pragma once

#include "toolbox/MacTypes.h"

struct UnsignedWide {
  UInt32 hi;
  UInt32 lo;
};

// Microseconds since the counter's start (the process start, or the virtual clock's start).
void Microseconds(UnsignedWide* microTickCount);
// Ticks of 1/60 s.
UInt32 TickCount();
// Sounds the alert; here a bell character on standard error for `duration` ticks.
void SysBeep(SInt16 duration);

namespace toolbox {

UInt64 MicrosecondCounter();

// Switches to the virtual clock, starting at `startMicroseconds`.  Timers installed on the
// main event loop then fire only from AdvanceVirtualClock.
void UseVirtualClock(UInt64 startMicroseconds = 0);
bool IsVirtualClock();
// Moves the virtual clock forward and fires every event-loop timer that falls due, in order.
void AdvanceVirtualClock(UInt64 microseconds);

}  // namespace toolbox
