// Asking the terminal what it draws: the answers read, and the asking against scripted terminals
// that answer fast, late or never, leaving nothing behind for the shell.
#include <gtest/gtest.h>

#include <termios.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>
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

// The three answers in one string: 256 colour registers, a largest image of 1000 by 1000, and the
// device attributes, whose list holds the 4 that stands for sixel. The attributes come last
// because their closing c is what makes ReadAnswers report the conversation complete.
constexpr std::string_view xtermAnswers =
    "\x1b[?1;0;256S\x1b[?2;0;1000;1000S\x1b[?63;1;2;4;6;9;15;16;22;28c";

TEST(ReadAnswers, TakesWhatEachAnswerSays) {
  // `complete` is what ReadAnswers returns; the other fields are what it leaves in the report.
  // `registers` is optional so that a terminal that gave no number differs from one that gave a
  // number.
  struct Case {
    std::string_view bytes;
    bool complete, sixel, kitty;
    std::optional<int> registers;
  };
  // A terminal can be complete and have neither kind of graphics, and an answer can be taken
  // before the whole is complete: the cut-off attributes still leave 256 registers in the report,
  // but their 4 does not count until the final c is there.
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
    // A new report for each case, since ReadAnswers fills in what it finds and an earlier case's
    // sixel or registers would otherwise show through.
    TerminalReport report;
    EXPECT_EQ(ReadAnswers(c.bytes, report), c.complete) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(report.sixel, c.sixel) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(report.kitty, c.kitty) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(report.colourRegisters, c.registers) << testing::PrintToString(std::string(c.bytes));
  }
  TerminalReport sizes;
  // The two window answers give height before width, so 4;400;640 becomes 640 by 400 and 6;16;8
  // becomes 8 by 16. The largest image's answer gives width first, so 1000;800 stays in that
  // order.
  ReadAnswers("\x1b[4;400;640t\x1b[6;16;8t\x1b[?2;0;1000;800S\x1b[?62c", sizes);
  EXPECT_EQ(sizes.textArea, (host::Size{640, 400}));
  EXPECT_EQ(sizes.cellSize, (host::Size{8, 16}));
  EXPECT_EQ(sizes.largestSixel, (host::Size{1000, 800}));
}

TEST(ChooseGraphics, AutomaticTakesPixelsOnlyWhereTheyAreKnownToWork) {
  TerminalReport sixel, kitty, both, neither, unanswered;
  // `unanswered` is left out on purpose and keeps its defaults, as after a detection that ran into
  // its limit.
  sixel.answered = kitty.answered = both.answered = neither.answered = true;
  sixel.sixel = both.sixel = both.kitty = kitty.kitty = true;
  struct Case {
    TerminalGraphics wanted;
    const TerminalReport& report;
    bool pixelSizeKnown;
    TerminalGraphics expected;
  };
  // The automatic choice needs an answer, a known pixel size and a kind of graphics the terminal
  // reported, with sixel ahead of kitty when both are there; failing that it is half blocks. A
  // kind asked for by name is taken as it is, even with nothing reported and the pixel size
  // unknown.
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
    // The modes are read on both sides of the call because detection has to change them to read
    // answers without line editing or echo, and the shell would inherit whatever was not put back.
    termios before{}, after{};
    tcgetattr(terminal.Slave(), &before);
    const auto start = std::chrono::steady_clock::now();
    const TerminalReport report = DetectTerminal(terminal.Slave(), limit);
    took = std::chrono::steady_clock::now() - start;
    tcgetattr(terminal.Slave(), &after);
    // The local flags include canonical mode and echo; VMIN is checked on its own because it lives
    // among the control characters.
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
    EXPECT_EQ(terminal.PendingInput(), 0) << "answers left for the shell";
    EXPECT_NE(terminal.Output().find(host::terminal::detectionQueries), std::string::npos);
    return report;
  }
  // How long the last Ask spent inside DetectTerminal, without the mode checks around it; the
  // tests of late and missing answers compare it with their delays.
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
  // At least the terminal's delay must have passed, or the report could not have come from its
  // answer.
  EXPECT_GE(took, 400ms);
  EXPECT_LT(took, harness::eventLimit);
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::automatic, report, true), TerminalGraphics::blocks);
}

TEST_F(DetectTerminalTest, ATerminalThatNeverAnswersIsGivenUpAtTheLimit) {
  terminal_images::ScriptedTerminal terminal(80, 25, 640, 400, "");
  const TerminalReport report = Ask(terminal, 200ms);
  EXPECT_FALSE(report.answered);
  // With no answer to end the wait early, the whole limit is spent. The lower bound catches a
  // detection that gives up too soon.
  EXPECT_GE(took, 200ms);
  EXPECT_EQ(ChooseGraphics(TerminalGraphics::automatic, report, true), TerminalGraphics::blocks);
}

// A terminal as the queries meet it: each sequence it parses, with its answer (empty: it passes
// the sequence over). It complains of any other, as kitty logs a parse error for each.
struct ModelTerminal {
  const char* name;
  // A sequence to match and the reply to it.
  std::vector<std::pair<std::string_view, std::string_view>> parses;  // an APC string by its start, the others whole
  TerminalGraphics chosen;
  std::optional<int> registers;
  std::optional<host::Size> largestSixel;
  host::Size cell;
};

// The escape sequences in `bytes`, each whole: ESC [ … final, and ESC _ … ESC \.
std::vector<std::string_view> Sequences(std::string_view bytes) {
  std::vector<std::string_view> sequences;
  for (std::size_t at = 0; at < bytes.size();) {
    // Bytes that start neither kind of sequence are taken to the end as one piece, which matches
    // no model's entry and so shows up as a complaint.
    std::size_t end = bytes.size();
    if (bytes.substr(at, 2) == "\x1b_") {
      end = bytes.find("\x1b\\", at);
      end = end == std::string_view::npos ? bytes.size() : end + 2;
    } else if (bytes.substr(at, 2) == "\x1b[") {
      // The search starts past ESC [ because [ is 0x5b, itself within the range of final bytes.
      // For ESC [14t it begins at offset 2, passes 1 and 4, stops at t on offset 4, and the
      // sequence ends at 5.
      end = at + 2;
      while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
      // The final byte belongs to the sequence; the minimum keeps an unfinished one from ending
      // past the bytes.
      end = std::min(end + 1, bytes.size());
    }
    sequences.push_back(bytes.substr(at, end - at));
    at = end;
  }
  return sequences;
}

TEST(DetectTerminalConversation, SendsEachTerminalOnlyWhatItParses) {
  const ModelTerminal terminals[] = {
      {"kitty 0.26",
       {{"\x1b_G", "\x1b_Gi=31;OK\x1b\\"}, {"\x1b[14t", "\x1b[4;396;639t"}, {"\x1b[16t", "\x1b[6;18;9t"}, {"\x1b[c", "\x1b[?62;c"}},
       TerminalGraphics::kitty, {}, {}, {9, 18}},
      {"mlterm 3.9",  // answers the largest image's query as a failed registers' one
       {{"\x1b_G", ""}, {"\x1b[14t", "\x1b[4;456;800t"}, {"\x1b[16t", "\x1b[6;19;10t"},
        {"\x1b[?1;1;0S", "\x1b[?1;0;1024S"}, {"\x1b[?2;1;0S", "\x1b[?1;3;0S"}, {"\x1b[c", "\x1b[?63;1;2;3;4;6;7;15;18;22;29c"}},
       TerminalGraphics::sixel, 1024, {}, {10, 19}},
      {"xterm as a VT340",
       {{"\x1b_G", ""}, {"\x1b[14t", "\x1b[4;400;640t"}, {"\x1b[16t", "\x1b[6;16;8t"},
        {"\x1b[?1;1;0S", "\x1b[?1;0;256S"}, {"\x1b[?2;1;0S", "\x1b[?2;0;1000;1000S"}, {"\x1b[c", "\x1b[?63;1;2;4;6;9;15;16;22;28c"}},
       TerminalGraphics::sixel, 256, host::Size{1000, 1000}, {8, 16}},
  };
  for (const ModelTerminal& model : terminals) {
    SCOPED_TRACE(model.name);
    std::vector<std::string> complaints;
    int rounds = 0;
    // The window is given no pixel size, so the cell size expected below has to come from the
    // model's answer. The callback runs once per batch of queries, which is what `rounds` counts.
    terminal_images::ScriptedTerminal terminal(80, 25, 0, 0, [&](std::string_view asked) {
      ++rounds;
      std::string answers;
      for (const std::string_view sequence : Sequences(asked)) {
        const auto known = std::find_if(model.parses.begin(), model.parses.end(), [&](const auto& parsed) {
          // The APC query is matched by its start, so the model need not repeat its payload; the
          // others must match to the last byte.
          return parsed.first.starts_with("\x1b_") ? sequence.starts_with(parsed.first) : sequence == parsed.first;
        });
        if (known == model.parses.end()) {
          complaints.push_back(testing::PrintToString(std::string(sequence)));
        } else {
          answers += known->second;
        }
      }
      return answers;
    });
    const TerminalReport report = DetectTerminal(terminal.Slave(), 1000ms);
    terminal.Output();
    EXPECT_TRUE(complaints.empty()) << "sent what it does not parse: " << testing::PrintToString(complaints);
    EXPECT_TRUE(report.answered);
    // The sixel questions wait for a second round, sent once the first has shown the terminal
    // draws sixel. Kitty's model does not parse them, so asking everything at once would fail
    // here.
    EXPECT_EQ(rounds, model.chosen == TerminalGraphics::sixel ? 2 : 1);
    EXPECT_EQ(ChooseGraphics(TerminalGraphics::automatic, report, true), model.chosen);
    // For mlterm this also checks that the failed answer, which arrives under the registers'
    // number, does not wipe out the 1024 already read.
    EXPECT_EQ(report.colourRegisters, model.registers);
    EXPECT_EQ(report.largestSixel, model.largestSixel);
    EXPECT_EQ(report.cellSize, model.cell);
    // An answer that was not recognised would land here and later be read as typed keys.
    EXPECT_EQ(report.otherInput, "");
  }
}

TEST(ColoursFromEnvironment, FollowWhatTheTerminalSays) {
  using host::terminal::ColourDepth;
  // A colorTerm of truecolor or 24bit wins over the terminal's name, even linux; another value
  // such as yes is passed over and the name decides. A plain xterm gets direct colour, while a
  // name ending in 256color gets the palette.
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
