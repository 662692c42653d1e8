// The front end that runs, from the command line's choice and what the program finds around it.
#include "host/front_end_choice.h"

namespace host {

FrontEndDecision ChooseFrontEnd(FrontEndChoice asked, const Surroundings& surroundings) {
  switch (asked) {
    case FrontEndChoice::Headless:
      return {FrontEndKind::Headless, {}};
    case FrontEndChoice::Window:
      if (surroundings.displayReachable) return {FrontEndKind::Window, {}};
      return {std::nullopt, "--window: no display reachable (neither an X11 nor a Wayland display answered)"};
    case FrontEndChoice::Automatic:
      break;
  }
  return {surroundings.displayReachable ? FrontEndKind::Window : FrontEndKind::Headless, {}};
}

}  // namespace host
