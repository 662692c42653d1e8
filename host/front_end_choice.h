// Which front end shows the show: what the command line asked for, met against the surroundings.
#pragma once

#include <optional>
#include <string>

namespace host {

// What the command line asks for.
enum class FrontEndChoice { Automatic, Headless, Window };

// The front end that runs.
enum class FrontEndKind { Headless, Window };

// What the program finds around it when it starts.
struct Surroundings {
  bool displayReachable = false;          // an X11 or Wayland display answered
  bool standardOutputIsTerminal = false;  // for a front end that draws in the terminal
};

struct FrontEndDecision {
  std::optional<FrontEndKind> kind;  // unset when the choice cannot be met
  std::string error;                 // then: why, in one line
};

// Automatic: the window when a display is reachable, headless otherwise. A forced window without a
// display is an error, never a silent fallback.
FrontEndDecision ChooseFrontEnd(FrontEndChoice asked, const Surroundings& surroundings);

}  // namespace host
