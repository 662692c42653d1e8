// The player's keys: the machine's own controls, as an emulator has them, never the PC's.
#pragma once

#include <array>
#include <string_view>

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

// The keys as the help shows them, one line each; the window and the terminal read the same keys
// (the window adds its own, windowKeysHelp).
inline constexpr std::array<std::string_view, 8> playerKeysHelp = {
    "Space    pause / play",
    ".  ,     one refresh on / back",
    "+  -     processor faster / slower",
    "<- ->    5 s back / on",
    "Home     from the start",
    "Esc q    quit now",
    "Ctrl-C   Ctrl-Break (after the end)",
    "?  F1    these keys",
};

inline constexpr std::string_view windowKeysHelp = "F11      fullscreen   F12 screenshot";

}  // namespace host
