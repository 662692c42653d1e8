// Asking the terminal what it draws: the answers read, and the asking against scripted terminals
// that answer fast, late or never, leaving nothing behind for the shell.
#include <gtest/gtest.h>

#include <termios.h>

#include <chrono>
#include <string>

#include "host/terminal/terminal_detection.h"
#include "tests/support/terminal_images.h"
#include "tests/support/wait_until.h"

namespace {

using host::terminal::ChooseGraphics;
using host::terminal::DetectTerminal;
using host::terminal::ReadAnswers;
using host::terminal::TerminalGraphics;
using host::terminal::TerminalReport;
using namespace std::chrono_literals;

constexpr std::string_view xtermAnswers =
    "\x1b[?1;0;256S\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;16;22;28c";

TEST(ReadAnswers, TakesWhatEachAnswerSays) {
  struct Case {
    std::string_view bytes;
    bool complete, sixel, kitty;
    std::optional<int> registers;
  };
  const Case cases[] = {
      {xtermAnswers, true, true, false, 256},
      {"\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", true, false, true, {}},
      {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;22c", true, false, false, {}},
      {"\x1b[?62;14;44c", true, false, false, {}},  // 14 and 44 are not 4
      {"\x1b[?1;3;0S\x1b[?65;4c", true, true, false, {}},  // the registers' query failed
      {"\x1b[?1;0;256S\x1b[?63;4", false, false, false, 256},  // the attributes not all here yet
      {"\x1b[?1;0;16S", false, false, false, 16},
      {"typed\x1b[A", false, false, false, {}},  // keys, not answers
  };
  for (const Case& c : cases) {
    TerminalReport report;
    EXPECT_EQ(ReadAnswers(c.bytes, report), c.complete) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(report.sixel, c.sixel) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(report.kitty, c.kitty) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(report.colourRegisters, c.registers) << testing::PrintToString(std::string(c.bytes));
  }
  TerminalReport sizes;
  ReadAnswers("\x1b[4;400;640t\x1b[6;16;8t\x1b[?2;0;1000;800S\x1b[?62c", sizes);
  EXPECT_EQ(sizes.textArea, (host::Size{640, 400}));
  EXPECT_EQ(sizes.cellSize, (host::Size{8, 16}));
  EXPECT_EQ(sizes.largestSixel, (host::Size{1000, 800}));
}

TEST(ChooseGraphics, AutomaticTakesPixelsOnlyWhereTheyAreKnownToWork) {
  TerminalReport sixel, kitty, both, neither, unanswered;
  sixel.answered = kitty.answered = both.answered = neither.answered = true;
  sixel.sixel = both.sixel = both.kitty = kitty.kitty = true;
  struct Case {
    TerminalGraphics wanted;
    const TerminalReport& report;
    bool pixelSizeKnown;
    TerminalGraphics expected;
  };
  const Case cases[] = {
      {TerminalGraphics::automatic, sixel, true, TerminalGraphics::sixel},
      {TerminalGraphics::automatic, kitty, true, TerminalGraphics::kitty},
      {TerminalGraphics::automatic, both, true, TerminalGraphics::sixel},
      {TerminalGraphics::automatic, neither, true, TerminalGraphics::blocks},
      {TerminalGraphics::automatic, unanswered, true, TerminalGraphics::blocks},
      {TerminalGraphics::automatic, sixel, false, TerminalGraphics::blocks},
      {TerminalGraphics::kitty, neither, false, TerminalGraphics::kitty},
      {TerminalGraphics::sixel, unanswered, false, TerminalGraphics::sixel},
      {TerminalGraphics::blocks, sixel, true, TerminalGraphics::blocks},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseGraphics(c.wanted, c.report, c.pixelSizeKnown), c.expected);
}

class DetectTerminalTest : public testing::Test {
 protected:
  // Asks the scripted terminal, and checks that its modes are back and nothing waits on its input.
  TerminalReport Ask(terminal_images::ScriptedTerminal& terminal, std::chrono::milliseconds limit) {
    termios before{}, after{};
    tcgetattr(terminal.Slave(), &before);
    const auto start = std::chrono::steady_clock::now();
    const TerminalReport report = DetectTerminal(terminal.Slave(), limit);
    took = std::chrono::steady_clock::now() - start;
    tcgetattr(terminal.Slave(), &after);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(terminal.PendingInput(), 0) << "answers left for the shell";
    EXPECT_NE(terminal.Output().find(host::terminal::detectionQueries), std::string::npos);
    return report;
  }
  std::chrono::steady_clock::duration took{};
};

TEST_F(DetectTerminalTest, ASixelTerminalAnswersWithAttributeFourAndItsRegisters) {
  terminal_images::ScriptedTerminal terminal(80, 25, 640, 400, std::string(xtermAnswers));
  const TerminalReport report = Ask(terminal, 1000ms);
  EXPECT_TRUE(report.answered);
  EXPECT_TRUE(report.sixel);
  EXPECT_EQ(report.colourRegisters, 256);
  EXPECT_EQ(report.largestSixel, (host::Size{1000, 1000}));
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::automatic, report, true), TerminalGraphics::sixel);
}

TEST_F(DetectTerminalTest, ATerminalWithoutAttributeFourGetsHalfBlocks) {
  terminal_images::ScriptedTerminal terminal(80, 25, 640, 400, "\x1b[?62;22c");
  const TerminalReport report = Ask(terminal, 1000ms);
  EXPECT_TRUE(report.answered);
  EXPECT_FALSE(report.sixel);
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::automatic, report, true), TerminalGraphics::blocks);
}

// A slow link: only the device attributes come back, late; the wait goes on until they do, and
// ends there, long before its limit.
TEST_F(DetectTerminalTest, AnAnswerThatComesLateIsStillReadNotLeftForTheShell) {
  terminal_images::ScriptedTerminal terminal(80, 25, 640, 400, "\x1b[?62;22c", 400ms);
  const TerminalReport report = Ask(terminal, harness::eventLimit);
  EXPECT_TRUE(report.answered);
  EXPECT_GE(took, 400ms);
  EXPECT_LT(took, harness::eventLimit);
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::automatic, report, true), TerminalGraphics::blocks);
}

TEST_F(DetectTerminalTest, ATerminalThatNeverAnswersIsGivenUpAtTheLimit) {
  terminal_images::ScriptedTerminal terminal(80, 25, 640, 400, "");
  const TerminalReport report = Ask(terminal, 200ms);
  EXPECT_FALSE(report.answered);
  EXPECT_GE(took, 200ms);
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::automatic, report, true), TerminalGraphics::blocks);
}

TEST(ColoursFromEnvironment, FollowWhatTheTerminalSays) {
  using host::terminal::ColourDepth;
  const struct {
    const char* colorTerm;
    const char* term;
    ColourDepth expected;
  } cases[] = {
      {"truecolor", "xterm-256color", ColourDepth::Direct}, {"24bit", "linux", ColourDepth::Direct},
      {"", "xterm-256color", ColourDepth::Palette256},      {"", "tmux-256color", ColourDepth::Palette256},
      {"", "linux", ColourDepth::Palette16},                {"yes", "linux", ColourDepth::Palette16},
      {"", "xterm", ColourDepth::Direct},                   {"", "", ColourDepth::Direct},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host::terminal::ColoursFromEnvironment(c.colorTerm, c.term), c.expected) << c.colorTerm << ' ' << c.term;
  }
}

}  // namespace
