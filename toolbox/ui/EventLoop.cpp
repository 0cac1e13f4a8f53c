// Event-loop timers on precise QTimers, or on the virtual clock.
#include "toolbox/EventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <list>
#include <memory>

#include "toolbox/Timing.h"

// Keeps a list of installed timers and fires each by one of two routes, chosen at installation: a
// QTimer run by Qt's event loop, or a due time in microseconds that FireDueTimers compares with
// the time it is given. A null qtimer marks the second kind. Both routes end in Fire and update
// the timer's state before it, because the procedure may remove or reschedule its own timer.
struct OpaqueEventLoopRef {};

struct OpaqueEventLoopTimerRef {
  EventLoopTimerUPP proc = nullptr;
  void* userData = nullptr;
  // Zero means the timer fires once; a positive interval under half a microsecond also rounds to
  // zero.
  UInt64 intervalUs = 0;
  UInt64 nextFireUs = 0;  // virtual clock only
  bool armed = true;
  std::unique_ptr<QTimer> qtimer;  // real clock only
};

namespace {

OpaqueEventLoopRef g_mainLoop;
std::list<OpaqueEventLoopTimerRef*> g_timers;
QEventLoop* g_runningLoop = nullptr;

UInt64 ToMicroseconds(EventTimerInterval seconds) {
  // Written as a negation so that NaN gives 0 too. Negative times also give 0, so callers must
  // test for them separately.
  if (!(seconds > 0)) return 0;
  return UInt64(std::llround(seconds * 1e6));
}

void Fire(OpaqueEventLoopTimerRef* timer) {
  if (timer->proc) timer->proc(timer, timer->userData);
}

void ArmRealTimer(OpaqueEventLoopTimerRef* timer, UInt64 delayUs) {
  QTimer* qt = timer->qtimer.get();
  qt->stop();
  // Single-shot also tells the timeout handler that the repeating interval has yet to be started.
  qt->setSingleShot(true);
  // QTimer counts whole milliseconds in an int: 1500 us becomes 1 ms, 900 us becomes 0, and longer
  // delays stop at 0x7FFFFFFF ms.
  qt->start(int(std::min<UInt64>(delayUs / 1000, 0x7FFFFFFF)));
}

}  // namespace

EventLoopRef GetMainEventLoop() { return &g_mainLoop; }
EventLoopRef GetCurrentEventLoop() { return &g_mainLoop; }

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval fireDelay, EventTimerInterval interval,
                               EventLoopTimerUPP proc, void* userData, EventLoopTimerRef* outTimer) {
  if (!loop || !proc) return paramErr;
  auto* timer = new OpaqueEventLoopTimerRef;
  timer->proc = proc;
  timer->userData = userData;
  timer->intervalUs = ToMicroseconds(interval);
  const UInt64 delayUs = ToMicroseconds(fireDelay);
  if (toolbox::IsVirtualClock()) {
    timer->nextFireUs = toolbox::MicrosecondCounter() + delayUs;
  } else {
    timer->qtimer = std::make_unique<QTimer>();
    timer->qtimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer->qtimer.get(), &QTimer::timeout, [timer] {
      // A repeating timer switches to its interval after the first firing.
      if (timer->intervalUs > 0) {
        if (timer->qtimer->isSingleShot()) {
          timer->qtimer->setSingleShot(false);
          // An interval under 1000 us would truncate to 0 and fire on every pass of the event
          // loop.
          timer->qtimer->start(std::max(1, int(timer->intervalUs / 1000)));
        }
      } else {
        timer->armed = false;
      }
      Fire(timer);
    });
    if (fireDelay >= 0)
      ArmRealTimer(timer, delayUs);
    else
      timer->armed = false;
  }
  // A negative delay installs the timer idle, until SetEventLoopTimerNextFireTime arms it.
  if (fireDelay < 0) timer->armed = false;
  g_timers.push_back(timer);
  if (outTimer) *outTimer = timer;
  return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
  auto it = std::find(g_timers.begin(), g_timers.end(), timer);
  if (it == g_timers.end()) return paramErr;
  g_timers.erase(it);
  if (timer->qtimer) timer->qtimer->stop();
  // A timer may remove itself while it fires: nothing touches its record after its procedure
  // returns, and Qt deletes the QTimer once control is back in the event loop.
  if (timer->qtimer) timer->qtimer.release()->deleteLater();
  delete timer;
  return noErr;
}

// Moves only the next firing; a repeating timer then continues at its interval from there.
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef timer, EventTimerInterval nextFire) {
  if (std::find(g_timers.begin(), g_timers.end(), timer) == g_timers.end()) return paramErr;
  if (nextFire < 0) {
    timer->armed = false;
    if (timer->qtimer) timer->qtimer->stop();
    return noErr;
  }
  timer->armed = true;
  if (timer->qtimer)
    ArmRealTimer(timer, ToMicroseconds(nextFire));
  else
    timer->nextFireUs = toolbox::MicrosecondCounter() + ToMicroseconds(nextFire);
  return noErr;
}

void RunApplicationEventLoop() {
  QEventLoop loop;
  g_runningLoop = &loop;
  loop.exec();
  g_runningLoop = nullptr;
}

void QuitApplicationEventLoop() {
  if (g_runningLoop)
    g_runningLoop->quit();
  else if (QCoreApplication::instance())
    QCoreApplication::quit();
}

namespace toolbox {

int InstalledTimerCount() { return int(g_timers.size()); }

void FireDueTimers(UInt64 nowUs) {
  // Fire in time order; a timer that falls due several times in one advance fires each time.
  for (;;) {
    // The search restarts after each firing, since a procedure may change the list. With an
    // interval of 10000 us, due at 10000 and nowUs 35000, a timer fires three times and is left
    // due at 40000.
    OpaqueEventLoopTimerRef* next = nullptr;
    for (auto* timer : g_timers)
      if (!timer->qtimer && timer->armed && timer->nextFireUs <= nowUs &&
          (!next || timer->nextFireUs < next->nextFireUs))
        next = timer;
    if (!next) return;
    if (next->intervalUs > 0)
      next->nextFireUs += next->intervalUs;
    else
      next->armed = false;
    Fire(next);
  }
}

}  // namespace toolbox
