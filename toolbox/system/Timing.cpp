/*
 * Keeps the toolbox's time, read from a steady clock or from a counter that stands still until
 * advanced. Microseconds and TickCount both go through MicrosecondCounter, so UseVirtualClock
 * switches them together. AdvanceVirtualClock moves the counter before it fires timers, so their
 * callbacks already read the new time; without the virtual clock it does nothing.
 */
#include "toolbox/Timing.h"

#include <chrono>
#include <cstdio>

#include "toolbox/EventLoop.h"

namespace toolbox {
namespace {

bool g_virtual = false;
UInt64 g_virtualNow = 0;

UInt64 RealMicroseconds() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return UInt64(duration_cast<microseconds>(steady_clock::now() - start).count());
}

}  // namespace

UInt64 MicrosecondCounter() { return g_virtual ? g_virtualNow : RealMicroseconds(); }

void UseVirtualClock(UInt64 startMicroseconds) {
  g_virtual = true;
  g_virtualNow = startMicroseconds;
}

bool IsVirtualClock() { return g_virtual; }

void AdvanceVirtualClock(UInt64 microseconds) {
  if (!g_virtual) return;
  g_virtualNow += microseconds;
  FireDueTimers(g_virtualNow);
}

}  // namespace toolbox

void Microseconds(UnsignedWide* microTickCount) {
  if (!microTickCount) return;
  UInt64 now = toolbox::MicrosecondCounter();
  microTickCount->hi = UInt32(now >> 32);
  microTickCount->lo = UInt32(now & 0xFFFFFFFFu);
}

// Multiplying before dividing keeps part-seconds: 1,500,000 microseconds give 90 ticks, not 60.
UInt32 TickCount() { return UInt32(toolbox::MicrosecondCounter() * 60 / 1000000); }

void SysBeep(SInt16) {
  std::fputc('\a', stderr);
  std::fflush(stderr);
}
