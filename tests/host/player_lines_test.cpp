// The player's lines fitted to every screen: wrapped at spaces, drawn smaller where there are
// more than fit, never cut off at the side; in the window's graphics and text screens at every
// size, and in the terminal.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/picture/text_font.h"
#include "host/player/key_help.h"
#include "host/player/wrapped_lines.h"
#include "host/window/overlay_text.h"

namespace {

using Lines = std::vector<std::string>;

// The words of `lines`, in order, whatever the breaks between them.
std::vector<std::string> Words(const Lines& lines) {
  std::vector<std::string> words;
  for (const std::string& line : lines) {
    std::istringstream stream(line);
    for (std::string word; stream >> word;) words.push_back(word);
  }
  return words;
}

const std::string breakNote = "Ctrl-Break: acted on after the credit line; Esc or q quits now";

struct WrapCase {
  const char* name;
  Lines lines;
  std::size_t columns;
  Lines expected;
};

class WrappedLinesCases : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrappedLinesCases, BreakAtSpacesWithinTheWidth) {
  const WrapCase& given = GetParam();
  EXPECT_EQ(host::WrappedLines(given.lines, given.columns), given.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WrappedLinesCases,
    ::testing::Values(
        WrapCase{"ShortLinesStayAsTheyAre", {"paused 0:12.3", "play"}, 20, {"paused 0:12.3", "play"}},
        WrapCase{"ExactlyTheWidthStays", {"abcd efgh"}, 9, {"abcd efgh"}},
        WrapCase{"TheBreakNoteKeepsHowToLeave",
                 {breakNote},
                 38,
                 {"Ctrl-Break: acted on after the credit", " line; Esc or q quits now"}},
        WrapCase{"ContinuationsAreIndented", {"one two three four"}, 8, {"one two", " three", " four"}},
        WrapCase{"AWordWiderThanTheRoomIsBroken", {"abcdefghij"}, 4, {"abcd", " efg", " hij"}},
        WrapCase{"SpacesAtABreakGo", {"ab    cd"}, 3, {"ab", " cd"}},
        WrapCase{"NoRoomNoLines", {"anything"}, 0, {}}),
    [](const ::testing::TestParamInfo<WrapCase>& instance) { return std::string(instance.param.name); });

struct ScreenCase {
  const char* name;
  host::Size size;  // the picture as drawn: the mode's own size, or the window's
  int scale;        // as the window asks: a font pixel a row of the 200-row graphics mode
};

class OverlayOnEveryScreen : public ::testing::TestWithParam<ScreenCase> {};

// Paused with `?`: the line and the window's whole list of keys.
Lines KeysWhilePaused() {
  Lines lines{"paused 0:12.3"};
  for (const host::KeyScope scope : {host::KeyScope::Everywhere, host::KeyScope::Window}) {
    for (std::string& line : host::ShownKeyLines(scope)) lines.push_back(std::move(line));
  }
  return lines;
}

// The lines a person may see at once: a note, the break note, and the whole list of keys.
Lines Everything() {
  Lines lines{"refresh 1234 0:17.63", breakNote, "screenshot tarvolink-0001.png"};
  for (const host::KeyScope scope : {host::KeyScope::Everywhere, host::KeyScope::Window}) {
    for (std::string& line : host::ShownKeyLines(scope)) lines.push_back(std::move(line));
  }
  lines.emplace_back("The end: Esc, q or a key closes the window");
  return lines;
}

TEST_P(OverlayOnEveryScreen, EveryLineFitsItsWidthAndNothingIsCutOff) {
  const ScreenCase& given = GetParam();
  for (const Lines& lines : {Lines{breakNote}, KeysWhilePaused(), Everything()}) {
    const host::OverlayLayout layout = host::LayOutOverlay(given.size, lines, given.scale);
    ASSERT_GE(layout.scale, 1);
    EXPECT_LE(layout.scale, given.scale);
    const int margins = 2 * (4 + 1) * layout.scale;
    for (const std::string& line : layout.lines) {
      EXPECT_LE(static_cast<int>(line.size()) * host::glyphWidth * layout.scale + margins, given.size.width)
          << "'" << line << "' runs off the side at scale " << layout.scale;
    }
    const int lineHeight = ((layout.halfHeight ? host::glyphHeight / 2 : host::glyphHeight) + 2) * layout.scale;
    EXPECT_LE(static_cast<int>(layout.lines.size()) * lineHeight + 2 * 4 * layout.scale, given.size.height);
    if (lines.size() == 1 || lines == KeysWhilePaused()) {
      EXPECT_EQ(Words(layout.lines), Words(lines)) << "whole, to the last word";
    }
    if (lines.size() == 1) {
      EXPECT_EQ(layout.scale, given.scale) << "one note needs no smaller font";
      EXPECT_FALSE(layout.halfHeight);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Screens, OverlayOnEveryScreen,
    ::testing::Values(ScreenCase{"GraphicsAtItsOwnSize", {320, 200}, 1}, ScreenCase{"TextScreenAtItsOwnSize", {640, 400}, 2},
                      ScreenCase{"GraphicsInA960By720Window", {960, 720}, 3},
                      ScreenCase{"TextInA960By720Window", {960, 720}, 3},
                      ScreenCase{"GraphicsFullscreenOn1080", {1440, 1080}, 5},
                      ScreenCase{"SquarePixelsIn1280By800", {1280, 800}, 4},
                      ScreenCase{"ASmallWindow", {400, 300}, 1}),
    [](const ::testing::TestParamInfo<ScreenCase>& instance) { return std::string(instance.param.name); });

// More lines than the screen holds at its own scale: drawn smaller before any is left out.
TEST(OverlayOnEveryScreen, ManyLinesAreDrawnSmallerBeforeAnyIsLeftOut) {
  const Lines lines = Everything();
  const host::OverlayLayout layout = host::LayOutOverlay(host::Size{960, 720}, lines, 3);
  EXPECT_LT(layout.scale, 3);
  EXPECT_EQ(Words(layout.lines), Words(lines));
}

}  // namespace
