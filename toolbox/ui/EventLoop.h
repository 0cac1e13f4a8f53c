// The main event loop and its repeating timers.  Timers fire on the main thread, one at a time;
// with the virtual clock they fire from toolbox::AdvanceVirtualClock instead of real time.
#pragma once

#include "toolbox/MacTypes.h"

struct OpaqueEventLoopRef;
struct OpaqueEventLoopTimerRef;
using EventLoopRef = OpaqueEventLoopRef*;
using EventLoopTimerRef = OpaqueEventLoopTimerRef*;
using EventTimerInterval = double;  // seconds

constexpr EventTimerInterval kEventDurationSecond = 1.0;
constexpr EventTimerInterval kEventDurationMillisecond = 1.0 / 1000;
constexpr EventTimerInterval kEventDurationMicrosecond = 1.0 / 1000000;
constexpr EventTimerInterval kEventDurationNoWait = 0.0;
constexpr EventTimerInterval kEventDurationForever = -1.0;

using EventLoopTimerProcPtr = void (*)(EventLoopTimerRef timer, void* userData);
using EventLoopTimerUPP = EventLoopTimerProcPtr;

inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();

// Fires first after `fireDelay` seconds, then every `interval` seconds (0: only once).
OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer);
OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer);
// The next firing comes `nextFire` seconds from now; kEventDurationForever stops it.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire);

// Runs the main event loop until QuitApplicationEventLoop.
void RunApplicationEventLoop();
void QuitApplicationEventLoop();

namespace toolbox {
// Timers currently installed (for tests).
int InstalledTimerCount();
// Fires the virtual-clock timers due at `nowMicroseconds`; called by AdvanceVirtualClock.
void FireDueTimers(UInt64 nowMicroseconds);
}  // namespace toolbox
