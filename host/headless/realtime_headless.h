// The headless driver: shows nothing; with real-time pacing it only keeps the clock.
#pragma once

#include "host/pacing/pacer.h"
#include "host/player/driver.h"

namespace host {

// Sleeps at every refresh until the wall clock reaches it: a real-time run with nothing shown.
class RealtimeHeadless final : public Driver {
 public:
  explicit RealtimeHeadless(host::WallClock& clock) : pacer_(clock) {}
  bool Pace(uint64_t refresh, bool afresh) override {
    if (afresh) pacer_.Restart();
    pacer_.WaitFor(refresh * machine::ticksPerRefresh);
    return false;  // nothing to draw
  }
  void Wait(std::chrono::milliseconds) override {}
  void Draw(const IndexedPicture&, std::span<const std::string>) override {}

 private:
  host::Pacer pacer_;
};

}  // namespace host
