// The text screen as the terminal's own text: what fits, blanks for what is not printable.
#include <gtest/gtest.h>

#include <string>

#include "host/terminal/terminal_text_screen.h"

namespace {

// The whole byte string is compared, so the order of the escape sequences counts as much as the
// text.
struct Case {
  const char* name;
  const char* written;  // onto a cleared text screen
  int columns, rows;    // the terminal's
  std::string expected;
};

class TextScreenBytes : public testing::TestWithParam<Case> {};

TEST_P(TextScreenBytes, AreTheRowsFromTheCornerAndTheCursor) {
  machine::TextScreen text;
  text.Clear();
  text.Write(GetParam().written);
  std::string out;
  host::terminal::AppendTextScreen(text, GetParam().columns, GetParam().rows, out);
  EXPECT_EQ(out, GetParam().expected);
}

// Positions in the sequences count from 1. A cursor beyond the terminal is held at its edge: eight
// letters leave it in column 9, but 4 columns give 1;4H, and a third row on a 2-row terminal gives
// row 2. The literal "\xdb" "b" is split because a hex escape would otherwise take the b as
// another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextScreenBytes,
    testing::Values(
        Case{"Empty", "", 80, 25, "\x1b[0m\x1b[2J\x1b[1;1H\x1b[?25h"},
        Case{"LineAndCursorUnderIt", "A line\r\n", 160, 50, "\x1b[0m\x1b[2J\x1b[1;1HA line\x1b[2;1H\x1b[?25h"},
        Case{"BlankRowsSkipped", "a\r\n\r\nb", 80, 25, "\x1b[0m\x1b[2J\x1b[1;1Ha\x1b[3;1Hb\x1b[3;2H\x1b[?25h"},
        Case{"CutToANarrowTerminal", "abcdefgh", 4, 25, "\x1b[0m\x1b[2J\x1b[1;1Habcd\x1b[1;4H\x1b[?25h"},
        Case{"CutToAShortTerminal", "a\r\nb\r\nc", 80, 2, "\x1b[0m\x1b[2J\x1b[1;1Ha\x1b[2;1Hb\x1b[2;2H\x1b[?25h"},
        Case{"ControlAndHighCharactersAreBlanks", "a\x1b\xdb" "b", 80, 25, "\x1b[0m\x1b[2J\x1b[1;1Ha  b\x1b[1;5H\x1b[?25h"}),
    [](const testing::TestParamInfo<Case>& each) { return std::string(each.param.name); });

}  // namespace
