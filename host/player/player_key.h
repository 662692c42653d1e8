// The player's keys: the machine's own controls, as an emulator has them, never the PC's.
#pragma once

namespace host {

enum class PlayerKey {
  Pause,        // Space (the window's Pause key too): the PC's time stands still, or goes on
  StepForward,  // . : the next refresh, then hold there
  StepBack,     // , : the refresh before, by running the program again to it
  Faster,       // + : the processor's speed up a step
  Slower,       // - : down a step
  SeekBack,     // Left: 5 s back in the show's virtual time
  SeekForward,  // Right: 5 s on
  SeekStart,    // Home: the start
  Quit,         // Esc or q: at once, 255 during the show, the show's own code after it
  Help,         // ? or F1: the keys on the screen
};

}  // namespace host
