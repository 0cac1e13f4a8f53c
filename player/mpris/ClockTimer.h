// A timer on the toolbox's clock for the follower's waits: the virtual clock's time in a
// headless run (or a test that keeps that clock), real time otherwise.  One shot or repeating;
// it may be stopped or started again from its own function.
#pragma once

#include <functional>
#include <utility>

#include "toolbox/EventLoop.h"

namespace player::mpris {

class ClockTimer {
 public:
  ClockTimer() = default;
  explicit ClockTimer(std::function<void()> fire) : m_Fire(std::move(fire)) {}
  ClockTimer(const ClockTimer&) = delete;
  ClockTimer& operator=(const ClockTimer&) = delete;
  ~ClockTimer() { stop(); }

  void setFunction(std::function<void()> fire) { m_Fire = std::move(fire); }
  // Fires in `ms` milliseconds (and every `ms` after that when `repeat`); a timer already
  // running starts again.  The clock is the one in use now.
  void start(int ms, bool repeat = false) {
    stop();
    m_Repeat = repeat;
    const EventTimerInterval delay = ms * kEventDurationMillisecond;
    InstallEventLoopTimer(GetMainEventLoop(), delay, repeat ? delay : 0, &ClockTimer::OnFire, this, &m_Timer);
  }
  void stop() {
    if (m_Timer) RemoveEventLoopTimer(m_Timer);
    m_Timer = nullptr;
  }
  bool isActive() const { return m_Timer != nullptr; }

 private:
  static void OnFire(EventLoopTimerRef, void* self) {
    auto* timer = static_cast<ClockTimer*>(self);
    if (!timer->m_Repeat) timer->stop();
    if (timer->m_Fire) timer->m_Fire();
  }

  std::function<void()> m_Fire;
  EventLoopTimerRef m_Timer = nullptr;
  bool m_Repeat = false;
};

}  // namespace player::mpris
