// Which front end runs: the command line's choice against a display and a terminal.
#include <gtest/gtest.h>

#include <ostream>

#include "host/front_end_choice.h"

namespace {

using host::FrontEndChoice;
using host::FrontEndKind;

struct ChoiceCase {
  FrontEndChoice asked;
  bool displayReachable;
  bool standardOutputIsTerminal;
  std::optional<FrontEndKind> expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
  constexpr const char* asked[] = {"automatic", "headless", "window"};
  *out << asked[static_cast<int>(c.asked)] << (c.displayReachable ? ", display" : ", no display")
       << (c.standardOutputIsTerminal ? ", terminal" : "");
}

class FrontEndChoiceTable : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(FrontEndChoiceTable, MeetsTheChoiceOrSaysWhyNot) {
  const ChoiceCase& c = GetParam();
  const host::FrontEndDecision decision =
      host::ChooseFrontEnd(c.asked, host::Surroundings{c.displayReachable, c.standardOutputIsTerminal});
  EXPECT_EQ(decision.kind, c.expected);
  if (c.expected) {
    EXPECT_EQ(decision.error, "");
  } else {
    EXPECT_NE(decision.error.find("no display"), std::string::npos) << decision.error;
    EXPECT_EQ(decision.error.find('\n'), std::string::npos) << "one line";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Surroundings, FrontEndChoiceTable,
    ::testing::Values(ChoiceCase{FrontEndChoice::Automatic, true, false, FrontEndKind::Window},
                      ChoiceCase{FrontEndChoice::Automatic, true, true, FrontEndKind::Window},
                      ChoiceCase{FrontEndChoice::Automatic, false, false, FrontEndKind::Headless},
                      ChoiceCase{FrontEndChoice::Automatic, false, true, FrontEndKind::Headless},
                      ChoiceCase{FrontEndChoice::Headless, true, true, FrontEndKind::Headless},
                      ChoiceCase{FrontEndChoice::Window, true, false, FrontEndKind::Window},
                      ChoiceCase{FrontEndChoice::Window, false, true, std::nullopt}));

}  // namespace
