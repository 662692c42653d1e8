// Terminals that say they are far larger than any screen (65,535 × 65,535 cells, and as many
// pixels): the show is drawn on as many cells, and as large an image, as memory holds, and ends
// as on any terminal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "tests/support/child_process.h"

namespace {

struct HugeTerminal {
  const char* name;
  const char* graphics;  // --terminal-graphics
  child::TerminalSize size;
};

void PrintTo(const HugeTerminal& c, std::ostream* out) { *out << c.name; }

class HugeTerminals : public ::testing::TestWithParam<HugeTerminal> {};

TEST_P(HugeTerminals, ShowTheWholeShowAndEndWithTheCreditLine) {
  const HugeTerminal& c = GetParam();
  child::OnTerminal run(INTRO_BINARY, {"--terminal", "--terminal-graphics", c.graphics, "--speed", "max", "--time", "12:00:00.00"},
                        {}, c.size);
  EXPECT_EQ(run.Wait(), 0) << run.Output().substr(run.Output().size() - std::min<std::size_t>(run.Output().size(), 300));
  EXPECT_THAT(run.Output(), ::testing::Not(::testing::HasSubstr("internal error")));
  EXPECT_THAT(run.Output(), ::testing::HasSubstr("A Tarvolink Intro"));
}

constexpr unsigned short most = 65535;

INSTANTIATE_TEST_SUITE_P(
    Sizes, HugeTerminals,
    ::testing::Values(HugeTerminal{"BlocksOnTheMostCells", "blocks", {most, most, 0, 0}},
                      HugeTerminal{"SixelOnTheMostPixels", "sixel", {most, most, most, most}},
                      HugeTerminal{"KittyOnTheMostPixels", "kitty", {most, most, most, most}},
                      HugeTerminal{"SixelOnAFewHugeCells", "sixel", {10, 5, most, most}}),
    [](const ::testing::TestParamInfo<HugeTerminal>& instance) { return std::string(instance.param.name); });

}  // namespace
