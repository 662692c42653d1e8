// The 80 × 25 text screen's teletype output: CR, LF, wrapping and scrolling.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "machine/text_screen.h"

namespace {

using machine::TextScreen;

// Checks how a text screen turns written strings into cells and a cursor position. The
// table-driven cases each clear a fresh screen, write one string and compare the top rows and the
// cursor; the plain tests after them cover scrolling, attributes and clearing. Rows are compared
// through a helper that drops trailing blanks, so an untouched row and one filled with spaces both
// read as empty.
std::string Row(const TextScreen& screen, int row) {
  std::string text(screen.RowText(row));
  // On an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
  // empty string.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct TeletypeCase {
  const char* name;
  std::string written;
  std::vector<std::string> rows;  // the top rows, trailing blanks dropped
  int cursorRow;
  int cursorColumn;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in place
// of its raw bytes.
void PrintTo(const TeletypeCase& c, std::ostream* out) { *out << c.name; }

class Teletype : public ::testing::TestWithParam<TeletypeCase> {};

TEST_P(Teletype, MovesTheCursorAndFillsTheCells) {
  const TeletypeCase& c = GetParam();
  TextScreen screen;
  screen.Clear();
  screen.Write(c.written);
  for (std::size_t row = 0; row < c.rows.size(); ++row) {
    EXPECT_EQ(Row(screen, static_cast<int>(row)), c.rows[row]) << "row " << row;
  }
  EXPECT_EQ(screen.CursorRow(), c.cursorRow);
  EXPECT_EQ(screen.CursorColumn(), c.cursorColumn);
}

const std::string eighty(80, 'x');

INSTANTIATE_TEST_SUITE_P(
    Output, Teletype,
    ::testing::Values(
        TeletypeCase{"TextAdvancesTheCursor", "abc", {"abc", ""}, 0, 3},
        TeletypeCase{"CarriageReturnGoesBackToColumnZero", "abc\rX", {"Xbc"}, 0, 1},
        TeletypeCase{"LineFeedKeepsTheColumn", "ab\ncd", {"ab", "  cd"}, 1, 4},
        TeletypeCase{"CrLfStartsTheNextLine", "ab\r\ncd", {"ab", "cd"}, 1, 2},
        TeletypeCase{"BackspaceStepsBackWithoutErasing", "ab\b", {"ab"}, 0, 1},
        TeletypeCase{"BackspaceStopsAtColumnZero", "\b\bx", {"x"}, 0, 1},
        TeletypeCase{"AFullLineWrapsTheCursor", eighty, {eighty, ""}, 1, 0},
        TeletypeCase{"TheEightyFirstCharacterStartsRowOne", eighty + "y", {eighty, "y"}, 1, 1},
        TeletypeCase{"ThePrintedCreditAndBreak", "credit\r\n^C\r\n", {"credit", "^C", ""}, 2, 0}),
    [](const ::testing::TestParamInfo<TeletypeCase>& instance) { return std::string(instance.param.name); });

TEST(TextScreen, ScrollsUpOneRowWhenTheCursorPassesTheBottom) {
  TextScreen screen;
  screen.Clear();
  for (int line = 0; line < 25; ++line) screen.Write("line " + std::to_string(line) + "\r\n");
  EXPECT_EQ(Row(screen, 0), "line 1");
  EXPECT_EQ(Row(screen, 23), "line 24");
  EXPECT_EQ(Row(screen, 24), "");
  EXPECT_EQ(screen.Cell(24, 0).attribute, TextScreen::defaultAttribute);
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

TEST(TextScreen, WrappingOnTheBottomRowScrolls) {
  TextScreen screen;
  screen.Clear();
  for (int line = 0; line < 24; ++line) screen.Write("\n");
  screen.Write("bottom");
  // The carriage return lets the 80 characters overwrite "bottom"; filling the last column wraps
  // past row 24, which scrolls them to row 23 before the z is printed.
  screen.Write("\r" + eighty + "z");
  EXPECT_EQ(Row(screen, 23), eighty);
  EXPECT_EQ(Row(screen, 24), "z");
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST(TextScreen, CellsKeepTheirCharacterAndAttribute) {
  TextScreen screen;
  screen.Clear();
  screen.Write("`", 0x1E);
  EXPECT_EQ(screen.Cell(0, 0).character, 0x60);
  EXPECT_EQ(screen.Cell(0, 0).attribute, 0x1E);
  EXPECT_EQ(screen.Cell(0, 1).character, ' ');
  EXPECT_EQ(screen.Cell(0, 1).attribute, TextScreen::defaultAttribute);
}

TEST(TextScreen, ClearBlanksEveryCellAndHomesTheCursor) {
  TextScreen screen;
  screen.Clear();
  screen.Write("some\r\ntext");
  screen.Clear();
  for (int row = 0; row < TextScreen::rows; ++row) EXPECT_EQ(Row(screen, row), "") << row;
  EXPECT_EQ(screen.CursorRow(), 0);
  EXPECT_EQ(screen.CursorColumn(), 0);
}

}  // namespace
