// The tests' wall clock: it moves only when the code under test sleeps on it or a test spends
// time, so a paced run goes flat out and what a test decides by time it decides by this clock.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>

#include "host/pacing/pacer.h"

namespace harness {

class FakeWallClock final : public host::WallClock {
 public:
  FakeWallClock() = default;
  explicit FakeWallClock(Time start) : now(start), start_(start) {}

  // A display's frame clock: each sleep ends on the first frame, `period` apart from `start`, at
  // or after the moment, as a browser's animation frames come.
  static FakeWallClock Frames(std::chrono::nanoseconds period, Time start) {
    FakeWallClock frames(start);
    frames.period_ = period;
    return frames;
  }

  Time Now() override {
    ++nowCalls;
    return now;
  }
  void SleepUntil(Time moment) override {
    ++sleeps;
    if (moment > now) now = period_.count() > 0 ? start_ + period_ * FramesUntil(moment) : moment;
    if (onSleep) onSleep(now);
  }

  // The host's own work, or the display held back (a stall, a hidden tab): time passes unslept.
  void Spend(std::chrono::nanoseconds duration) { now += duration; }
  // The frames since the start, for a frame clock.
  int64_t Frame() const { return (now - start_) / period_; }

  Time now{};        // read it here without counting a look
  int nowCalls = 0;  // the looks at Now()
  int sleeps = 0;
  // After each sleep, at the moment reached: a terminal that takes what was written, a key
  // pressed once the clock is past a moment.
  std::function<void(Time)> onSleep;

 private:
  int64_t FramesUntil(Time moment) const { return (moment - start_ + period_ - std::chrono::nanoseconds(1)) / period_; }

  Time start_{};
  std::chrono::nanoseconds period_{0};
};

}  // namespace harness
