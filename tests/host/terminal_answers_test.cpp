// The terminal's answers told from the keys typed around them: the filter over chunks cut
// anywhere, the key reader on a scripted terminal (answers late, in pieces, at the hand-back),
// and a whole show on a terminal that answers after the limit.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "host/player/key_help.h"
#include "host/player/player.h"
#include "host/terminal/terminal_answers.h"
#include "host/terminal/terminal_detection.h"
#include "host/terminal/terminal_front_end.h"
#include "host/terminal/terminal_keys.h"
#include "machine/machine.h"
#include "show/show.h"
#include "tests/support/fake_wall_clock.h"
#include "tests/support/machine_program.h"
#include "tests/support/show_player.h"
#include "tests/support/terminal_images.h"
#include "tests/support/wait_until.h"

namespace {

using host::PlayerKey;
using host::terminal::AnswerFilter;
using namespace std::chrono_literals;

constexpr std::string_view kittyAnswer = "\x1b_Gi=31;OK\x1b\\";  // its = would be the Faster key

TEST(AnswerFilter, LeavesOutTheAnswersWhereverTheChunksAreCut) {
  const struct Case {
    const char* name;
    std::vector<std::string_view> chunks;
    std::string others, answers;
  } cases[] = {
      {"every query's answer", {"\x1b_Gi=31;OK\x1b\\\x1b[?1;0;256S\x1b[?2;0;1000;800S\x1b[4;800;1280t\x1b[6;16;8t\x1b[?62;4c"}, "",
       "\x1b_Gi=31;OK\x1b\\\x1b[?1;0;256S\x1b[?2;0;1000;800S\x1b[4;800;1280t\x1b[6;16;8t\x1b[?62;4c"},
      {"keys around an answer", {"q\x1b[?62;4c. "}, "q. ", "\x1b[?62;4c"},
      {"a string answer", {"\x1bP1$r0m\x1b\\+"}, "+", "\x1bP1$r0m\x1b\\"},
      {"keys' sequences whole", {"\x1b[D\x1bOC\x1b[11~\x1b[[A\x1b[1;5C"}, "\x1b[D\x1bOC\x1b[11~\x1b[[A\x1b[1;5C", ""},
      {"cut inside the attributes", {"\x1b[?6", "2;4c-"}, "-", "\x1b[?62;4c"},
      {"cut after the escape", {" \x1b", "[?62c"}, " ", "\x1b[?62c"},
      {"kitty's in three pieces", {"\x1b_Gi=3", "1;OK\x1b", "\\?"}, "?", std::string(kittyAnswer)},
      {"a key cut after its escape", {"\x1b", "[C"}, "\x1b[C", ""},
      {"Esc then a key", {"\x1b\x1b[D"}, "\x1b\x1b[D", ""},
      // Alt+Shift+P, Alt+_ and Alt+[ look like an answer's start: the next byte that cannot belong
      // to one gives it up, and is read on.
      {"Alt+Shift+P then Esc", {"\x1bP", "\x1b\x1b"}, "\x1b", ""},
      {"Alt+_ then Enter and q", {"\x1b_", "\rq"}, "\rq", ""},
      {"Alt+[ then ? and Left", {"\x1b[?\x1b[D"}, "?\x1b[D", ""},
      {"Alt+Shift+P then an answer", {"\x1bP\x1b[?62;4c-"}, "-", "\x1b[?62;4c"},
  };
  for (const Case& c : cases) {
    AnswerFilter filter;
    std::string others, answers;
    for (const std::string_view chunk : c.chunks) others += filter.Take(chunk, AnswerFilter::Time{}, &answers);
    EXPECT_EQ(others, c.others) << c.name;
    EXPECT_EQ(answers, c.answers) << c.name;
    EXPECT_FALSE(filter.HoldingAnswer()) << c.name;
  }
}

TEST(AnswerFilter, GivesUpAHeldKeyAtOnceAndAnAnswersStartWhenItsRestIsLate) {
  const AnswerFilter::Time start{};
  AnswerFilter filter;
  EXPECT_EQ(filter.Take("q\x1b", start), "q");
  EXPECT_EQ(filter.ReleaseKey(), "\x1b");  // nothing came after it: the Esc key
  // An answer in pieces, each within the limit of the last, however long the whole takes.
  std::string answers;
  EXPECT_EQ(filter.Take("\x1b_Gi=31", start, &answers), "");
  EXPECT_TRUE(filter.HoldingAnswer());
  EXPECT_EQ(filter.ReleaseKey(), "");
  const AnswerFilter::Time piece = start + host::terminal::answerPieceLimit - 1ms;
  EXPECT_EQ(filter.GiveUpStale(piece), "");
  EXPECT_EQ(filter.Take(";O", piece, &answers), "");
  EXPECT_EQ(filter.GiveUpStale(piece + host::terminal::answerPieceLimit - 1ms), "");
  EXPECT_EQ(filter.Take("K\x1b\\ ", piece + host::terminal::answerPieceLimit - 1ms, &answers), " ");
  EXPECT_EQ(answers, kittyAnswer);
  EXPECT_FALSE(filter.HoldingAnswer());

  // What only looked like an answer's start (Alt+Shift+P, Alt+_, Alt+[ ?, then keys): given up
  // once nothing came for the limit, the keys after it read on.
  const struct Stray {
    std::string_view typed, keys;
  } strays[] = {{"\x1bPq", "q"}, {"\x1b_ ", " "}, {"\x1b[?", "?"}, {"\x1bP\x1b_.", "."}, {"\x1b[?1;", "?1;"}};
  for (const Stray& stray : strays) {
    EXPECT_EQ(filter.Take(stray.typed, start), "") << stray.typed.substr(1);
    EXPECT_EQ(filter.GiveUpStale(start + host::terminal::answerPieceLimit - 1ms), "") << stray.typed.substr(1);
    EXPECT_EQ(filter.GiveUpStale(start + host::terminal::answerPieceLimit), stray.keys) << stray.typed.substr(1);
    EXPECT_FALSE(filter.HoldingAnswer()) << stray.typed.substr(1);
  }
}

// Runs `body` in a child process whose controlling terminal is the scripted one, in its
// foreground, as a shell runs the program: keys are read only from there. The child's failures
// come back as text (empty when there were none).
std::string InTheForeground(terminal_images::ScriptedTerminal& terminal, const std::function<std::string()>& body) {
  int result[2];
  if (pipe(result) != 0) return "no pipe";
  const pid_t child = terminal.Fork();
  if (child == 0) {
    close(result[0]);
    std::string failures = "could not take the terminal";
    if (setsid() >= 0 && ioctl(terminal.Slave(), TIOCSCTTY, 0) == 0) failures = body();
    if (!failures.empty() && write(result[1], failures.data(), failures.size()) < 0) _exit(2);
    _exit(0);
  }
  close(result[1]);
  std::string failures;
  char buffer[256];
  for (ssize_t got; (got = read(result[0], buffer, sizeof buffer)) > 0;) failures.append(buffer, static_cast<std::size_t>(got));
  close(result[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failures += " (the child did not exit cleanly)";
  return failures;
}

std::string Named(const std::vector<PlayerKey>& keys) {
  std::string names;
  for (const PlayerKey key : keys) names += std::to_string(static_cast<int>(key)) + " ";
  return names;
}

void SetPlayerModes(int fd) {
  termios modes{};
  tcgetattr(fd, &modes);
  host::terminal::SetPlayerInputModes(modes);
  tcsetattr(fd, TCSANOW, &modes);
}

// Whether the thread `thread` of this process sleeps in poll(2), as the key reader waits.
bool WaitsForInput(pid_t thread) {
  std::ifstream wchan("/proc/self/task/" + std::to_string(thread) + "/wchan");
  std::string where;
  return wchan >> where && where == "do_sys_poll";
}

// The key reader on a scripted terminal in the player's input modes, from the foreground.
class KeysBesideAnswers : public testing::Test {
 protected:
  KeysBesideAnswers() : terminal(80, 25, 640, 400, "") {}
  void Run(const std::function<void(host::terminal::TerminalKeys&, std::string&)>& body) {
    EXPECT_EQ(InTheForeground(terminal, [&] {
                SetPlayerModes(terminal.Slave());
                host::terminal::TerminalKeys keys(terminal.Slave(), clock);
                std::string failures;
                body(keys, failures);
                return failures;
              }),
              "");
  }
  // The keys once what was typed has arrived.
  static std::vector<PlayerKey> TakeWhenArrived(host::terminal::TerminalKeys& keys) {
    keys.Wait(harness::eventLimit);
    return keys.Take();
  }
  static void Check(bool good, std::string_view what, std::string& failures) {
    if (!good) failures += std::string(what) + "; ";
  }
  terminal_images::ScriptedTerminal terminal;
  harness::FakeWallClock clock;  // the key reader's: it moves only when a test spends time
};

TEST_F(KeysBesideAnswers, AnAnswerInPiecesIsNoKeysWhileEachPieceComesInTime) {
  Run([this](host::terminal::TerminalKeys& keys, std::string& failures) {
    terminal.Type("\x1b_Gi=31;O");
    Check(TakeWhenArrived(keys).empty(), "keys in the answer's start", failures);
    clock.Spend(host::terminal::answerPieceLimit - 1ms);
    Check(keys.Take().empty(), "keys with nothing new", failures);  // still held
    terminal.Type("K\x1b\\ \x1b[?62;22c.");
    const std::vector<PlayerKey> taken = TakeWhenArrived(keys);
    Check(taken == std::vector<PlayerKey>{PlayerKey::Pause, PlayerKey::StepForward}, "took " + Named(taken), failures);
  });
}

TEST_F(KeysBesideAnswers, AStrayAnswersStartIsGivenUpAndTheKeysAfterItAreRead) {
  Run([this](host::terminal::TerminalKeys& keys, std::string& failures) {
    terminal.Type("\x1bPq");  // Alt+Shift+P, then q before the limit
    Check(TakeWhenArrived(keys).empty(), "q taken while it could be an answer's", failures);
    clock.Spend(host::terminal::answerPieceLimit);
    const std::vector<PlayerKey> taken = keys.Take();
    Check(taken == std::vector<PlayerKey>{PlayerKey::Quit}, "took " + Named(taken), failures);

    terminal.Type("\x1b_");  // Alt+_ alone: given up, and the reader hears what comes next
    Check(TakeWhenArrived(keys).empty(), "keys in the stray's start", failures);
    clock.Spend(host::terminal::answerPieceLimit);
    Check(keys.Take().empty(), "keys from nothing", failures);
    terminal.Type(" ");
    const std::vector<PlayerKey> next = TakeWhenArrived(keys);
    Check(next == std::vector<PlayerKey>{PlayerKey::Pause}, "then took " + Named(next), failures);
  });
}

TEST_F(KeysBesideAnswers, EscAloneIsTheEscKeyOneReadLater) {
  Run([this](host::terminal::TerminalKeys& keys, std::string& failures) {
    terminal.Type("\x1b");
    Check(TakeWhenArrived(keys).empty(), "Esc taken before a read with nothing after it", failures);
    Check(keys.Take() == std::vector<PlayerKey>{PlayerKey::Quit}, "Esc not taken", failures);
  });
}

TEST_F(KeysBesideAnswers, TheHandBackReadsAnAnswerOwedOrBegunAndLeavesTypingOtherwise) {
  Run([this](host::terminal::TerminalKeys& keys, std::string& failures) {
    terminal.Type("\x1b[?62;22c");
    keys.Wait(harness::eventLimit);  // returns as soon as something is there
    keys.DropAnswers(true, 100ms);
    Check(terminal.PendingInput() == 0, "an owed answer left", failures);

    // Begun: the rest is waited for, even with nothing owed.
    terminal.Type("\x1b_Gi=31;");
    Check(TakeWhenArrived(keys).empty(), "keys in the answer's start", failures);
    // The terminal's rest comes once the hand-back waits for it (not there already when it looks).
    bool waited = false;
    std::thread slowLink([this, &waited, reader = gettid()] {
      waited = harness::WaitUntil([reader] { return WaitsForInput(reader); });
      terminal.Type("OK\x1b\\");
    });
    keys.DropAnswers(false, harness::eventLimit);
    slowLink.join();
    Check(waited, "the hand-back did not wait for the rest", failures);
    Check(terminal.PendingInput() == 0, "the rest of a begun answer left", failures);

    // Nothing owed, nothing begun: what is typed is the shell's.
    terminal.Type("ls\r");
    keys.Wait(harness::eventLimit);  // returns as soon as something is there
    keys.DropAnswers(false, 100ms);
    Check(terminal.PendingInput() == 3, "the shell's typing read", failures);
  });
}

// Keys typed while the terminal is asked, and the start of an answer that the limit cuts off,
// reach the key reader in order.
TEST_F(KeysBesideAnswers, KeysTypedWhileAskingAndAnAnswerCutOffGoToTheKeyReader) {
  EXPECT_EQ(InTheForeground(terminal, [this] {
              std::string failures;
              terminal.Type("q\x1b[?62;");
              const host::terminal::TerminalReport report = host::terminal::DetectTerminal(terminal.Slave(), 200ms);
              Check(!report.answered, "answered", failures);
              Check(report.otherInput == "q\x1b[?62;", "other input " + report.otherInput, failures);
              Check(terminal.PendingInput() == 0, "input left", failures);
              SetPlayerModes(terminal.Slave());
              host::terminal::TerminalKeys keys(terminal.Slave(), clock);
              keys.Unread(report.otherInput);
              terminal.Type("22c ");
              const std::vector<PlayerKey> taken = TakeWhenArrived(keys);
              Check(taken == std::vector<PlayerKey>{PlayerKey::Quit, PlayerKey::Pause}, "took " + Named(taken), failures);
              return failures;
            }),
            "");
}

// A whole show (at 1,000 frames a second) on a terminal that answers only after the queries'
// limit: a key typed while it was asked reaches the player (? shows the help), the late answer,
// in two pieces, is not read as keys (its = would change the speed), and nothing is left for the
// shell at the end.
TEST(TerminalFrontEnd, ALateAnswerIsNoKeyAndKeysTypedWhileAskingReachThePlayer) {
  terminal_images::ScriptedTerminal terminal(80, 25, 640, 400, "");
  const std::string failed = InTheForeground(terminal, [&terminal] {
    // The answers, long after the limit: kitty's cut in two, a refresh apart.
    harness::FakeWallClock clock;
    int sent = 0;
    clock.onSleep = [&terminal, &sent](host::WallClock::Time now) {
      terminal.Drain();
      if (sent < 2 && now > host::WallClock::Time{} + std::chrono::milliseconds(500 + 20 * sent)) {
        terminal.Type(sent == 0 ? kittyAnswer.substr(0, 6) : std::string(kittyAnswer.substr(6)) + "\x1b[?62;22c");
        ++sent;
      }
    };
    terminal.Type("?");
    host::terminal::TerminalFrontEnd frontEnd(terminal.Slave(), clock,
                                              host::terminal::TerminalSettings{{}, host::terminal::TerminalGraphics::automatic, {}});
    std::string failures;
    if (frontEnd.Graphics() != host::terminal::TerminalGraphics::blocks) failures += "not half blocks; ";
    host::PlayerSettings settings;
    settings.machine.frameTicks = machine::ticksPerSecond / 1000;
    if (harness::PlayTheShow(frontEnd, clock, settings) != 0) failures += "the show did not end well; ";
    if (sent != 2) failures += "the answers were not sent; ";
    if (terminal.PendingInput() != 0) failures += "an answer left for the shell; ";
    return failures;
  });
  EXPECT_EQ(failed, "");
  const std::string stream = terminal.Output();
  EXPECT_NE(stream.find(host::ShownKeyLines(host::KeyScope::Everywhere).front()), std::string::npos) << "the key typed while asking was lost";
  EXPECT_EQ(stream.find("speed "), std::string::npos) << "the late answer was read as keys";
}

}  // namespace
