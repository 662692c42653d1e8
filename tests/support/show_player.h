// The show played through the player on one driver, at noon as
// the tests' other runs are, as the program plays it.
#pragma once

#include "host/player/player.h"
#include "machine/host.h"
#include "platform/runtime.h"
#include "show/show.h"

namespace harness {

// Returns the show's exit code; `settings` gives the rest (the frames' pace, a start).
inline int PlayTheShow(host::Driver& driver, host::WallClock& clock, host::PlayerSettings settings = {}) {
  settings.machine.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  ResetShowState();
  host::Player player(settings, machine::DefaultHost(), {}, clock, &driver);
  return player.Play(host::Program{ProgramEntry, ResetShowState});
}

}  // namespace harness
