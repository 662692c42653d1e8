// steady_clock, and the thread sleeping until a moment on it.
#include "host/posix/system_wall_clock.h"

#include <chrono>
#include <thread>

namespace host::posix {

namespace {

class SteadyWallClock final : public WallClock {
 public:
  Time Now() override { return std::chrono::steady_clock::now(); }
  void SleepUntil(Time moment) override { std::this_thread::sleep_until(moment); }
};

}  // namespace

WallClock& SystemWallClock() {
  static SteadyWallClock clock;
  return clock;
}

}  // namespace host::posix
