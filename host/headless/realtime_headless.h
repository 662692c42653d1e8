// The headless front end: shows nothing; with real-time pacing it only keeps the clock.
#pragma once

#include <memory>

#include "machine/front_end.h"
#include "host/pacing/pacer.h"

namespace host {

// Sleeps at every refresh until the wall clock reaches it: a real-time run with nothing shown.
class RealtimeHeadless final : public machine::FrontEnd {
 public:
  explicit RealtimeHeadless(host::WallClock& clock) : pacer_(clock) {}
  void Refresh(const machine::Vga&, uint64_t, machine::Tick now) override { pacer_.WaitFor(now); }

 private:
  host::Pacer pacer_;
};

}  // namespace host
