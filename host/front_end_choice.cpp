// The default front end: window, then terminal, then nothing.
#include "host/front_end_choice.h"

namespace host {

FrontEndDecision ChooseFrontEnd(FrontEndChoice forced, bool displayReachable, bool standardOutputIsTerminal) {
  if (forced == FrontEndChoice::Window && !displayReachable) return {forced, std::nullopt, noDisplayError};
  if (forced != FrontEndChoice::Automatic) return {forced, std::nullopt, std::nullopt};
  if (displayReachable) return {FrontEndChoice::Window, std::nullopt, std::nullopt};
  if (standardOutputIsTerminal) return {FrontEndChoice::Terminal, std::nullopt, std::nullopt};
  return {FrontEndChoice::Headless, nothingShownNote, std::nullopt};
}

}  // namespace host
