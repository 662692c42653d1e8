// The default front end: window, then terminal, then nothing.
#include "host/front_end_choice.h"

namespace host {

FrontEndDecision ChooseFrontEnd(FrontEndChoice forced, bool displayReachable, bool standardOutputIsTerminal) {
  if (forced != FrontEndChoice::Automatic) return {forced, std::nullopt};
  if (displayReachable) return {FrontEndChoice::Window, std::nullopt};
  if (standardOutputIsTerminal) return {FrontEndChoice::Terminal, std::nullopt};
  return {FrontEndChoice::Headless, nothingShownNote};
}

}  // namespace host
