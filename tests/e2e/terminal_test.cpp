// The terminal front end on a real terminal (a private tmux server): the picture during the show,
// and the user's terminal as it was afterwards, however the run ends.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "show/show.h"
#include "tests/support/tmux_pane.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

constexpr auto showLimit = 120s;   // a whole run paced in real time, on a busy machine
constexpr auto startLimit = 30s;

// Runs tarvolink with `arguments` in a pane through a shell that notes the terminal's modes first,
// then prints the exit status and whether the modes came back unchanged, then reads one line of
// whatever was typed meanwhile. The shell ignores Ctrl-C, as an interactive one would, and its
// own notes (a child "Terminated") go nowhere, so the pane shows only what tarvolink left there.
std::string Wrapped(const std::vector<std::string>& arguments, const std::string& prefix = "") {
  std::string command = "exec 3>&2 2>/dev/null; before=$(stty -g); trap : INT; ";
  command += prefix;
  command += child::ShellQuoted(INTRO_BINARY);
  for (const std::string& argument : arguments) {
    command += ' ';
    command += child::ShellQuoted(argument);
  }
  return command +
         " 2>&3 3>&-; status=$?; if [ \"$(stty -g)\" = \"$before\" ]; then modes=same; else modes=changed; fi; "
         "echo \"status=$status modes=$modes\"; read -r kept; echo \"kept=$kept\"; exec sleep 600";
}

// Colours set to anything but black (38 or 48 with ;2;R;G;B or ;5;N), in a capture with attributes.
int LitColourChanges(const std::string& capture) {
  int lit = 0;
  for (std::size_t at = capture.find("\x1b["); at != std::string::npos; at = capture.find("\x1b[", at + 1)) {
    const std::size_t end = capture.find('m', at);
    if (end == std::string::npos) break;
    std::vector<int> numbers;
    std::istringstream parameters(capture.substr(at + 2, end - at - 2));
    for (std::string number; std::getline(parameters, number, ';');) numbers.push_back(number.empty() ? 0 : std::stoi(number));
    for (std::size_t i = 0; i + 2 < numbers.size(); ++i) {
      if (numbers[i] != 38 && numbers[i] != 48) continue;
      if (numbers[i + 1] == 5) {
        lit += numbers[i + 2] != 0 && numbers[i + 2] != 16;
        i += 2;
      } else if (numbers[i + 1] == 2 && i + 4 < numbers.size()) {
        lit += numbers[i + 2] + numbers[i + 3] + numbers[i + 4] > 0;
        i += 4;
      }
    }
  }
  return lit;
}

// Which rows of a capture with attributes show a colour other than black, in a cell's own colours
// or in ones set on a row before it and still in force.
std::vector<bool> LitRows(const std::string& capture) {
  std::vector<bool> rows(1, false);
  bool foregroundLit = false, backgroundLit = false;
  for (std::size_t at = 0; at < capture.size();) {
    if (capture.compare(at, 2, "\x1b[") == 0) {
      const std::size_t end = capture.find('m', at);
      if (end == std::string::npos) break;
      std::vector<int> numbers;
      std::istringstream parameters(capture.substr(at + 2, end - at - 2));
      for (std::string number; std::getline(parameters, number, ';');) numbers.push_back(number.empty() ? 0 : std::stoi(number));
      if (numbers.empty()) numbers.push_back(0);
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int code = numbers[i];
        if (code == 0) {
          foregroundLit = backgroundLit = false;
        } else if ((code == 38 || code == 48) && i + 2 < numbers.size()) {
          bool lit = false;
          if (numbers[i + 1] == 5) {
            lit = numbers[i + 2] != 0 && numbers[i + 2] != 16;
            i += 2;
          } else if (numbers[i + 1] == 2 && i + 4 < numbers.size()) {
            lit = numbers[i + 2] + numbers[i + 3] + numbers[i + 4] > 0;
            i += 4;
          }
          (code == 38 ? foregroundLit : backgroundLit) = lit;
        } else if (code == 39 || code == 30) {
          foregroundLit = false;
        } else if (code == 49 || code == 40) {
          backgroundLit = false;
        } else if ((code > 30 && code <= 37) || (code >= 90 && code <= 97)) {
          foregroundLit = true;
        } else if ((code > 40 && code <= 47) || (code >= 100 && code <= 107)) {
          backgroundLit = true;
        }
      }
      at = end + 1;
      continue;
    }
    const char c = capture[at++];
    if (c == '\n') {
      rows.push_back(false);
    } else if (backgroundLit || (foregroundLit && c != ' ')) {
      rows.back() = true;
    }
  }
  return rows;
}

bool InAlternateScreen(const child::TmuxPane& pane) { return pane.Query("#{alternate_on}") == "1"; }

// The line the wrapping shell prints after the run, and the row it is on.
struct Ending {
  std::vector<std::string> lines;
  int statusRow = -1;
};

Ending WaitForEnding(const child::TmuxPane& pane) {
  Ending ending;
  harness::WaitUntil(
      [&] {
        ending.lines = pane.Lines();
        for (std::size_t row = 0; row < ending.lines.size(); ++row) {
          if (ending.lines[row].find("status=") != std::string::npos) {
            ending.statusRow = static_cast<int>(row);
            return true;
          }
        }
        return false;
      },
      showLimit);
  return ending;
}

// The user's terminal as it was: the main screen, a visible cursor, the same input modes.
void ExpectTerminalRestored(const child::TmuxPane& pane, const Ending& ending) {
  ASSERT_GE(ending.statusRow, 0) << "the run did not end in time:\n" << pane.Capture();
  EXPECT_EQ(pane.Query("#{alternate_on}"), "0");
  EXPECT_EQ(pane.Query("#{cursor_flag}"), "1");
  EXPECT_NE(ending.lines[static_cast<std::size_t>(ending.statusRow)].find("modes=same"), std::string::npos)
      << ending.lines[static_cast<std::size_t>(ending.statusRow)];
}

// The process id of tarvolink, the pane shell's child.
int IntroPid(int shellPid) {
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string pid, name, state;
    int parent = 0;
    if (stat >> pid >> name >> state >> parent && parent == shellPid && name == "(tarvolink)") return std::stoi(pid);
  }
  return -1;
}

TEST(TerminalRun, ShowsTheStreamInColourThenTheCreditLineOnTheUsersScreen) {
  // 1,000 frames a second: the stream lasts 4 s of the show's time instead of 57.
  const child::TmuxPane pane(80, 25, Wrapped({"--terminal", "--speed", "1000", "--time", "12:00:00.00"}));
  std::string picture;
  ASSERT_TRUE(harness::WaitUntil(
      [&] {
        picture = pane.Capture(true);
        return LitColourChanges(picture) >= 20;
      },
      startLimit))
      << "no coloured cells during the stream:\n" << picture;
  EXPECT_TRUE(InAlternateScreen(pane));
  EXPECT_EQ(pane.Query("#{cursor_flag}"), "0");

  // Keys typed during the show are the player's to read: taken, never echoed, not left for the shell.
  pane.SendKeys({"-l", "typedahead"});
  pane.SendKeys({"Enter"});
  EXPECT_TRUE(harness::WaitUntil([&] { return LitColourChanges(pane.Capture(true)) >= 20; }));
  EXPECT_EQ(pane.Capture().find("typed"), std::string::npos) << "keys echoed into the picture";

  const Ending ending = WaitForEnding(pane);
  ExpectTerminalRestored(pane, ending);
  ASSERT_EQ(ending.statusRow, 1) << pane.Capture();
  EXPECT_EQ(ending.lines[0], creditLine);
  EXPECT_EQ(ending.lines[1], "status=0 modes=same");
  pane.SendKeys({"-l", "after"});
  pane.SendKeys({"Enter"});
  // The shell's read echoes the line, then the script prints what it read.
  std::string kept;
  EXPECT_TRUE(harness::WaitUntil(
      [&] {
        for (const std::string& line : pane.Lines()) {
          if (line.rfind("kept=", 0) == 0) kept = line;
        }
        return !kept.empty();
      },
      5s))
      << pane.Capture();
  EXPECT_EQ(kept, "kept=after") << "a key typed during the show was left for the shell";
}

TEST(TerminalRun, CtrlCEndsWithCaretCAfterTheCreditLineAndExitCode255) {
  const child::TmuxPane pane(200, 60, Wrapped({"--terminal", "--colors", "256", "--speed", "max"}));
  ASSERT_TRUE(harness::WaitUntil([&] { return InAlternateScreen(pane); }, startLimit)) << pane.Capture();
  pane.SendKeys({"C-c"});
  pane.SendKeys({"C-c"});  // twice: still one Ctrl-Break
  const Ending ending = WaitForEnding(pane);
  ExpectTerminalRestored(pane, ending);
  ASSERT_EQ(ending.statusRow, 2) << pane.Capture(true);
  EXPECT_EQ(ending.lines[0], creditLine);
  EXPECT_EQ(ending.lines[1], "^C");
  EXPECT_EQ(ending.lines[2], "status=255 modes=same");
}

class TerminalSignal : public testing::TestWithParam<int> {};

TEST_P(TerminalSignal, MidShowLeavesTheTerminalRestored) {
  const int signalNumber = GetParam();
  const child::TmuxPane pane(80, 25, Wrapped({"--terminal", "--speed", "max"}));
  ASSERT_TRUE(harness::WaitUntil([&] { return InAlternateScreen(pane); }, startLimit)) << pane.Capture();
  const int tarvolink = IntroPid(pane.ShellPid());
  ASSERT_GT(tarvolink, 0);
  ASSERT_EQ(kill(tarvolink, signalNumber), 0);
  const Ending ending = WaitForEnding(pane);
  ExpectTerminalRestored(pane, ending);
  // The run's own screen is gone: the status line is where the cursor was before the run.
  ASSERT_EQ(ending.statusRow, 0) << pane.Capture(true);
  EXPECT_EQ(ending.lines[0], "status=" + std::to_string(128 + signalNumber) + " modes=same");
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignal, testing::Values(SIGTERM, SIGHUP),
                         [](const testing::TestParamInfo<int>& instance) {
                           return std::string(instance.param == SIGTERM ? "SIGTERM" : "SIGHUP");
                         });

TEST(TerminalRun, RunTimeError203LeavesTheTerminalAsItWas) {
  const child::TmuxPane pane(80, 25, Wrapped({"--terminal", "--free-memory", "0"}));
  const Ending ending = WaitForEnding(pane);
  ExpectTerminalRestored(pane, ending);
  ASSERT_EQ(ending.statusRow, 1) << pane.Capture();
  EXPECT_EQ(ending.lines[0].rfind("Runtime error 203 at ", 0), 0u) << ending.lines[0];
  EXPECT_EQ(ending.lines[0].size(), std::string("Runtime error 203 at SSSS:OOOO.").size()) << ending.lines[0];
  EXPECT_EQ(ending.lines[1], "status=203 modes=same");
}

TEST(TerminalRun, IsTheDefaultOnATerminalWithoutADisplay) {
  const child::TmuxPane pane(80, 25, Wrapped({"--speed", "max"}, "env -u DISPLAY -u WAYLAND_DISPLAY "));
  EXPECT_TRUE(harness::WaitUntil([&] { return InAlternateScreen(pane); }, startLimit)) << pane.Capture();
  const Ending ending = WaitForEnding(pane);
  ExpectTerminalRestored(pane, ending);
  EXPECT_EQ(ending.lines[0], creditLine);
}

// ---- the player's keys ----

// The pane's text while the show is held: once the player's line "paused m:ss.s" is there whole.
// It is the last thing a picture writes, so the picture under it is all there too. Only the
// characters are compared: a blank cell keeps whatever foreground was set when it was written,
// so the same picture drawn after another one can differ in attributes no one sees.
bool StartsWithThePausedLine(const std::string& screen) {
  // " paused m:ss.s ", the line's cells, then the picture's.
  constexpr std::string_view start = " paused ";
  if (screen.compare(0, start.size(), start) != 0) return false;
  std::size_t at = start.size();
  auto digits = [&](std::size_t least, std::size_t most) {
    std::size_t count = 0;
    while (at < screen.size() && count < most && screen[at] >= '0' && screen[at] <= '9') {
      ++at;
      ++count;
    }
    return count >= least;
  };
  auto mark = [&](char c) { return at < screen.size() && screen[at++] == c; };
  return digits(1, 9) && mark(':') && digits(2, 2) && mark('.') && digits(1, 1) &&
         (at == screen.size() || screen[at] == ' ' || screen[at] == '\n');
}

// The player's line while stepping, " refresh N m:ss.hh " at the start of the screen: the refresh
// and the moment in hundredths; nothing when the screen does not start with it whole.
struct SteppedLine {
  int refresh = 0, hundredths = 0;
};
std::optional<SteppedLine> SteppedLineOf(const std::string& screen) {
  int refresh = 0, minutes = 0, seconds = 0, hundredths = 0, length = 0;
  if (std::sscanf(screen.c_str(), " refresh %d %d:%2d.%2d%n", &refresh, &minutes, &seconds, &hundredths, &length) != 4) {
    return std::nullopt;
  }
  const auto end = static_cast<std::size_t>(length);
  if (end < screen.size() && screen[end] != ' ' && screen[end] != '\n') return std::nullopt;
  return SteppedLine{refresh, (minutes * 60 + seconds) * 100 + hundredths};
}

// The screen below its first row, where the player's line is: the picture alone.
std::string BelowTheLine(const std::string& screen) {
  const std::size_t end = screen.find('\n');
  return end == std::string::npos ? std::string() : screen.substr(end + 1);
}

std::string HeldScreen(const child::TmuxPane& pane) {
  std::string held;
  harness::WaitUntil(
      [&] {
        held = pane.Capture();
        return StartsWithThePausedLine(held);
      },
      startLimit);
  return held;
}

bool Shows(const child::TmuxPane& pane, const std::string& text) {
  return harness::WaitUntil([&] { return pane.Capture().find(text) != std::string::npos; }, startLimit);
}

TEST(TerminalPlayer, SpaceHoldsDotAndCommaStepALeftAndRightComeBackAndEscEndsWith255) {
  const child::TmuxPane pane(80, 25, Wrapped({"--terminal", "--time", "12:00:00.00", "--from", "10"}));
  ASSERT_TRUE(harness::WaitUntil([&] { return LitColourChanges(pane.Capture(true)) >= 20; }, startLimit)) << pane.Capture();
  pane.SendKeys({"Space"});
  const std::string held = HeldScreen(pane);
  ASSERT_NE(held.find("paused 0:1"), std::string::npos) << held;
  // Held through redrawing: the keys' help put over the picture and taken away again leaves the
  // same picture and the same clock.
  pane.SendKeys({"?"});
  ASSERT_TRUE(Shows(pane, "Ctrl-Break (after the end)")) << pane.Capture();
  pane.SendKeys({"?"});
  EXPECT_TRUE(harness::WaitUntil([&] { return pane.Capture() == held; }, startLimit))
      << "the picture and the clock held:\n" << pane.Capture();

  // A step names its refresh: '.' the next, ',' the one before it again, the held picture.
  pane.SendKeys({"."});
  std::optional<SteppedLine> on;
  ASSERT_TRUE(harness::WaitUntil(
      [&] {
        const std::string screen = pane.Capture();
        on = SteppedLineOf(screen);
        return on && BelowTheLine(screen) != BelowTheLine(held);
      },
      startLimit))
      << "'.' showed nothing new:\n" << pane.Capture();
  pane.SendKeys({","});
  EXPECT_TRUE(harness::WaitUntil(
      [&] {
        const std::string screen = pane.Capture();
        const std::optional<SteppedLine> back = SteppedLineOf(screen);
        return back && back->refresh == on->refresh - 1 && BelowTheLine(screen) == BelowTheLine(held);
      },
      startLimit))
      << "',' did not come back to the held refresh:\n" << pane.Capture();

  // 5 s back and 5 s on: the program run again to the same refresh shows the same picture, once
  // the seek's message has gone.
  pane.SendKeys({"Left"});
  ASSERT_TRUE(Shows(pane, "back to")) << pane.Capture();
  pane.SendKeys({"Right"});
  ASSERT_TRUE(Shows(pane, "on to")) << pane.Capture();
  EXPECT_TRUE(harness::WaitUntil([&] { return pane.Capture() == held; }, startLimit))
      << "the seek showed another picture:\n" << pane.Capture();

  pane.SendKeys({"Escape"});
  const Ending ending = WaitForEnding(pane);
  ExpectTerminalRestored(pane, ending);
  ASSERT_EQ(ending.statusRow, 0) << pane.Capture();
  EXPECT_EQ(ending.lines[0], "status=255 modes=same");
}

TEST(TerminalPlayer, CtrlCShowsANoteAndStillWaitsForTheCreditLine) {
  const child::TmuxPane pane(80, 25, Wrapped({"--terminal", "--speed", "1000"}));
  ASSERT_TRUE(harness::WaitUntil([&] { return LitColourChanges(pane.Capture(true)) >= 20; }, startLimit)) << pane.Capture();
  pane.SendKeys({"C-c"});
  EXPECT_TRUE(Shows(pane, "Esc or q quits now")) << pane.Capture();
  pane.SendKeys({"C-c"});
  const Ending ending = WaitForEnding(pane);
  ExpectTerminalRestored(pane, ending);
  ASSERT_EQ(ending.statusRow, 2) << pane.Capture();
  EXPECT_EQ(ending.lines[0], creditLine);
  EXPECT_EQ(ending.lines[1], "^C");
  EXPECT_EQ(ending.lines[2], "status=255 modes=same");
}

// The tenths of the player's "paused m:ss.s" line at the top of a held screen.
int PausedTenths(const std::string& held) {
  const std::size_t colon = held.find(':');
  return std::stoi(held.substr(8, colon - 8)) * 600 + std::stoi(held.substr(colon + 1, 2)) * 10 +
         std::stoi(held.substr(colon + 4, 1));
}

TEST(TerminalPlayer, KeysTypedTogetherAreEachActedOnInOrder) {
  const child::TmuxPane pane(80, 25, Wrapped({"--terminal", "--time", "12:00:00.00", "--from", "20"}));
  ASSERT_TRUE(harness::WaitUntil([&] { return LitColourChanges(pane.Capture(true)) >= 20; }, startLimit)) << pane.Capture();
  pane.SendKeys({"Space"});
  const std::string held = HeldScreen(pane);
  // 35 steps in one read: half a second on (35 refreshes of 70.086 a second).
  pane.SendKeys({"-l", std::string(35, '.')});
  std::string stepped;
  ASSERT_TRUE(harness::WaitUntil(
      [&] {
        stepped = pane.Capture();
        const std::optional<SteppedLine> line = SteppedLineOf(stepped);
        return line && line->hundredths >= PausedTenths(held) * 10 + 40;
      },
      startLimit))
      << "35 steps did not reach half a second on from\n" << held << "\n" << pane.Capture();
  EXPECT_LE(SteppedLineOf(stepped)->hundredths, PausedTenths(held) * 10 + 60) << stepped;
  // A seek and q in one read: the q after the seek still ends the show.
  pane.SendKeys({"Left", "q"});
  const Ending ending = WaitForEnding(pane);
  ExpectTerminalRestored(pane, ending);
  ASSERT_GE(ending.statusRow, 0);
  EXPECT_EQ(ending.lines[static_cast<std::size_t>(ending.statusRow)], "status=255 modes=same");
}

TEST(TerminalPlayer, AStrayAltShiftPLeavesTheKeysAfterItHeard) {
  const child::TmuxPane pane(80, 25, Wrapped({"--terminal", "--time", "12:00:00.00", "--from", "20"}));
  ASSERT_TRUE(harness::WaitUntil([&] { return LitColourChanges(pane.Capture(true)) >= 20; }, startLimit)) << pane.Capture();
  pane.SendKeys({"M-P"});  // ESC P, the start of a device control string
  pane.SendKeys({"q"});
  const Ending ending = WaitForEnding(pane);
  ExpectTerminalRestored(pane, ending);
  ASSERT_GE(ending.statusRow, 0);
  EXPECT_EQ(ending.lines[static_cast<std::size_t>(ending.statusRow)], "status=255 modes=same") << "q was not heard";
}

TEST(TerminalPlayer, CtrlCUnderALoopEndsAfterThatPassesCreditLineWith255) {
  const child::TmuxPane pane(80, 25, Wrapped({"--terminal", "--loop", "--speed", "max"}));
  ASSERT_TRUE(harness::WaitUntil([&] { return InAlternateScreen(pane); }, startLimit)) << pane.Capture();
  pane.SendKeys({"C-c"});
  const Ending ending = WaitForEnding(pane);
  ExpectTerminalRestored(pane, ending);
  ASSERT_GE(ending.statusRow, 0);
  EXPECT_EQ(ending.lines[static_cast<std::size_t>(ending.statusRow)], "status=255 modes=same");
}

TEST(TerminalPlayer, LoopKeepsThePictureBetweenPassesAndQEndsIt) {
  const child::TmuxPane pane(80, 25, Wrapped({"--terminal", "--loop", "--speed", "max"}));
  ASSERT_TRUE(harness::WaitUntil([&] { return InAlternateScreen(pane); }, startLimit)) << pane.Capture();
  // The second pass is under way once the pictures lit in the middle rows (the show) have given
  // way to the credit line as text at the top and come back; the screen kept all along.
  enum class Seen { nothing, firstPass, creditLine } seen = Seen::nothing;
  bool kept = true;
  const bool secondPass = harness::WaitUntil(
      [&] {
        kept = InAlternateScreen(pane) && pane.Capture().find("status=") == std::string::npos;
        if (!kept) return true;
        const std::vector<bool> rows = LitRows(pane.Capture(true));
        if (rows.size() < 12) return false;
        const bool middleLit = std::find(rows.begin() + 4, rows.end() - 4, true) != rows.end() - 4;
        if (middleLit && seen == Seen::creditLine) return true;
        if (middleLit) seen = Seen::firstPass;
        if (!middleLit && pane.Lines().front() == creditLine && seen == Seen::firstPass) seen = Seen::creditLine;
        return false;
      },
      showLimit);
  ASSERT_TRUE(kept) << "the loop handed the terminal back between passes:\n" << pane.Capture();
  ASSERT_TRUE(secondPass) << "no second pass after the credit line:\n" << pane.Capture();
  pane.SendKeys({"q"});
  const Ending ending = WaitForEnding(pane);
  ExpectTerminalRestored(pane, ending);
  EXPECT_NE(ending.lines[static_cast<std::size_t>(ending.statusRow)].find("status=255"), std::string::npos)
      << "q during a pass: 255";
}

// Between passes the text screen is text, as on the user's own screen: the credit line in the
// first row, the cursor under it, nothing else; the next pass's picture leaves none of it.
TEST(TerminalPlayer, ALoopShowsTheTextScreenAsTextBetweenPassesAndNothingOfItAfter) {
  const child::TmuxPane pane(160, 50, Wrapped({"--terminal", "--loop", "--from", "61.5", "--time", "12:00:00.00"}));
  std::vector<std::string> lines;
  ASSERT_TRUE(harness::WaitUntil(
      [&] {
        lines = pane.Lines();
        return !lines.empty() && lines.front() == creditLine;
      },
      startLimit))
      << "no credit line as text:\n" << pane.Capture();
  EXPECT_TRUE(InAlternateScreen(pane));
  for (std::size_t row = 1; row < lines.size(); ++row) EXPECT_EQ(lines[row], "") << "row " << row;
  EXPECT_EQ(pane.Query("#{cursor_flag} #{cursor_x},#{cursor_y}"), "1 0,1") << "the cursor is not under the credit line";

  // Only half blocks and blanks once the next pass draws: no letter left of the text screen.
  std::string leftOver;
  const bool drawn = harness::WaitUntil(
      [&] {
        const std::vector<bool> rows = LitRows(pane.Capture(true));
        if (rows.size() < 12 || std::find(rows.begin() + 4, rows.end() - 4, true) == rows.end() - 4) return false;
        leftOver.clear();
        for (const std::string& line : pane.Lines()) {
          std::string_view rest = line;
          while (!rest.empty()) {
            if (rest.starts_with(" ")) {
              rest.remove_prefix(1);
            } else if (rest.starts_with("\u2580") || rest.starts_with("\u2584")) {
              rest.remove_prefix(3);
            } else {
              leftOver = line;
              break;
            }
          }
        }
        return true;
      },
      showLimit);
  ASSERT_TRUE(drawn) << "the next pass drew no picture:\n" << pane.Capture();
  EXPECT_EQ(leftOver, "") << "text left over in the picture";
  EXPECT_EQ(pane.Query("#{cursor_flag}"), "0");
  pane.SendKeys({"q"});
  ExpectTerminalRestored(pane, WaitForEnding(pane));
}

}  // namespace
