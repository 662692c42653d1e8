// The headless front end: shows nothing; with real-time pacing it only keeps the clock.
#pragma once

#include <memory>

#include "machine/front_end.h"
#include "host/pacing/pacer.h"
#include "host/player/player.h"

namespace host {

// Sleeps at every refresh until the wall clock reaches it: a real-time run with nothing shown.
class RealtimeHeadless final : public machine::FrontEnd {
 public:
  explicit RealtimeHeadless(host::WallClock& clock) : pacer_(clock) {}
  // Flat out to where the player starts (--from), real time from there.
  void ConnectPlayer(const Player& player) { player_ = &player; }
  void Refresh(const machine::Vga&, uint64_t refresh, machine::Tick now) override {
    if (player_ != nullptr && player_->CatchingUp(refresh)) return;
    if (player_ != nullptr && player_->PacingEpoch() != pacingEpoch_) {
      pacingEpoch_ = player_->PacingEpoch();
      pacer_.Restart();
    }
    pacer_.WaitFor(now);
  }

 private:
  host::Pacer pacer_;
  const Player* player_ = nullptr;
  uint64_t pacingEpoch_ = 0;
};

}  // namespace host
