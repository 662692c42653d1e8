// Real-time pacing: keeps the virtual clock level with the wall clock by sleeping, never spinning.
#pragma once

#include <chrono>
#include <functional>

#include "machine/clock.h"

namespace host {

// The host's monotonic clock and a way to sleep on it (host/posix/system_wall_clock.h); tests
// substitute a fake one.
class WallClock {
 public:
  using Time = std::chrono::steady_clock::time_point;
  virtual ~WallClock() = default;
  virtual Time Now() = 0;
  virtual void SleepUntil(Time moment) = 0;
};

// Maps virtual ticks to wall-clock moments from an anchor taken at the first call. When the host
// falls further behind than `maxLag` (a slow host, a suspended laptop), the anchor moves forward,
// so the show resumes at its own pace instead of rushing to catch up.
class Pacer {
 public:
  explicit Pacer(WallClock& clock, std::chrono::nanoseconds maxLag = std::chrono::milliseconds(100))
      : clock_(clock), maxLag_(maxLag) {}

  // Sleeps until the wall clock reaches the virtual moment `now`. Returns true when the moment was
  // met in time; false when the host was already late (a front end then drops that refresh).
  bool WaitFor(machine::Tick now);

  // Anchors afresh at the next WaitFor, as at the first: real time starts again there.
  void Restart() { anchored_ = false; }

  // The wall-clock moment of a virtual tick, under the current anchor.
  WallClock::Time MomentOf(machine::Tick now) const;

  // How late the latest WaitFor found the host (zero when it had to sleep).
  std::chrono::nanoseconds LatestLag() const { return latestLag_; }

 private:
  WallClock& clock_;
  std::chrono::nanoseconds maxLag_;
  bool anchored_ = false;
  WallClock::Time anchor_{};
  machine::Tick anchorTick_ = 0;
  std::chrono::nanoseconds latestLag_{0};
};

}  // namespace host
