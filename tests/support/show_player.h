// The show played through the player on one front end that takes the player's keys, at noon as
// the tests' other runs are, as the program plays it.
#pragma once

#include "host/player/player.h"
#include "machine/host.h"
#include "platform/runtime.h"
#include "show/show.h"

namespace harness {

// Returns the show's exit code; `settings` gives the rest (the frames' pace, a start).
template <typename PlayerFrontEnd>
int PlayTheShow(PlayerFrontEnd& frontEnd, host::WallClock& clock, host::PlayerSettings settings = {}) {
  settings.machine.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  ResetShowState();
  host::Player player(settings, machine::DefaultHost(), {&frontEnd}, clock);
  frontEnd.ConnectPlayer(player);
  return player.Play(host::Program{ProgramEntry, ResetShowState});
}

}  // namespace harness
