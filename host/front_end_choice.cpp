// The default front end: window, then terminal, then nothing.
#include "host/front_end_choice.h"

namespace host {

// Settles the front end by a fixed order of tests on facts the caller has gathered, so nothing
// here looks at the host itself. The front end chosen is then what UnusedOptionsNote compares the
// given options with, to word one line about those meant for another.
FrontEndDecision ChooseFrontEnd(FrontEndChoice forced, bool displayReachable, bool standardOutputIsTerminal) {
  if (forced == FrontEndChoice::Window && !displayReachable) return {forced, std::nullopt, noDisplayError};
  // A forced Window gets here only with a display; a forced Terminal or Headless is taken whatever
  // the two flags say.
  if (forced != FrontEndChoice::Automatic) return {forced, std::nullopt, std::nullopt};
  if (displayReachable) return {FrontEndChoice::Window, std::nullopt, std::nullopt};
  if (standardOutputIsTerminal) return {FrontEndChoice::Terminal, std::nullopt, std::nullopt};
  return {FrontEndChoice::Headless, nothingShownNote, std::nullopt};
}

std::optional<std::string> UnusedOptionsNote(FrontEndChoice chosen, std::span<const FrontEndOption> given) {
  std::string unused;
  std::size_t count = 0;
  for (const FrontEndOption& option : given) {
    if (option.frontEnd == chosen) continue;
    // The count serves the comma here and the verb below: one name "goes", two "go".
    if (count++ > 0) unused += ", ";
    unused += option.name;
  }
  if (count == 0) return std::nullopt;
  const std::string_view where = chosen == FrontEndChoice::Window     ? "the show is in the window"
                                 : chosen == FrontEndChoice::Terminal ? "no display is reachable: the show is in the terminal"
                                                                      : "nothing is shown";
  return std::string(where) + ", so " + unused + (count == 1 ? " goes" : " go") + " unused";
}

}  // namespace host
