// Ctrl-Break as SIGINT on a terminal: the show runs on, then the credit line, "^C" and exit 255.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

const std::string creditLine = "A Tarvolink Intro by Sennovarrik at Tolvenia Party `96...";

std::string WithoutCarriageReturns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// True once the program has opened its controlling terminal for the console's mirror, which it
// does with SIGINT already Ctrl-Break (before that, SIGINT is the abrupt ending's).
bool OpenedTheTerminal(pid_t pid, std::chrono::milliseconds limit) {
  return harness::WaitUntil(
      [pid] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
          std::error_code unreadable;
          if (std::filesystem::read_symlink(entry.path(), unreadable) == "/dev/tty") return true;
        }
        return false;
      },
      limit);
}

// About six seconds of real time: the stream at 1,000 frames a second, then the pauses and the
// fade, so that the presses land inside the show however long a loaded machine takes to send them.
const std::vector<std::string> realtimeShow = {"--headless", "--realtime", "--speed", "1000", "--time", "12:00:00.00"};

class BreakOnTerminal : public ::testing::TestWithParam<int> {};

// The graphics refreshes of a hash list (its G lines): all of the show's when it ran to its end.
std::vector<std::string> GraphicsLines(const std::string& list) {
  std::vector<std::string> lines;
  std::istringstream text(list);
  for (std::string line; std::getline(text, line);) {
    if (line.find(" G ") != std::string::npos) lines.push_back(line);
  }
  return lines;
}

TEST_P(BreakOnTerminal, ShowsTheCreditLineThenCaretCAndExits255) {
  scratch::TemporaryDirectory directory;
  const std::filesystem::path hashes = directory.Path() / "hashes";
  std::vector<std::string> arguments = realtimeShow;
  arguments.insert(arguments.end(), {"--hashes", hashes.string()});
  child::OnTerminal run(INTRO_BINARY, arguments);
  ASSERT_TRUE(run.WaitUntilCatching(SIGINT, 10s)) << "the program never took over SIGINT";
  ASSERT_TRUE(OpenedTheTerminal(run.Pid(), 10s)) << "the program never opened its terminal";
  for (int press = 0; press < GetParam(); ++press) {
    run.Signal(SIGINT);
    ASSERT_TRUE(run.WaitUntilDelivered(SIGINT, 10s)) << "press " << press;  // each press one signal, none merged
  }
  EXPECT_EQ(run.Wait(), 255);
  EXPECT_EQ(WithoutCarriageReturns(run.Output()), creditLine + "\n^C\n");
  // The show ran on to its end after the presses: every picture a run without a break shows.
  const child::Result whole = child::Run(INTRO_BINARY, {"--headless", "--speed", "1000", "--time", "12:00:00.00", "--hashes", "-"});
  ASSERT_EQ(whole.exitCode, 0) << whole.standardError;
  std::ifstream file(hashes);
  std::stringstream list;
  list << file.rdbuf();
  const std::vector<std::string> shown = GraphicsLines(list.str());
  EXPECT_FALSE(shown.empty()) << "no hash list";
  EXPECT_EQ(shown, GraphicsLines(whole.standardOutput)) << "the break cut the show short";
}

INSTANTIATE_TEST_SUITE_P(Presses, BreakOnTerminal, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& instance) { return std::to_string(instance.param) + "Presses"; });

// Ctrl-C typed at the terminal: the terminal echoes it at once, the program answers after the credit.
TEST(BreakOnTerminal, TypedCtrlCIsAnsweredAfterTheCreditLine) {
  child::OnTerminal run(INTRO_BINARY, realtimeShow);
  ASSERT_TRUE(run.WaitUntilCatching(SIGINT, 10s));
  ASSERT_TRUE(OpenedTheTerminal(run.Pid(), 10s));
  run.Type("\x03");
  EXPECT_EQ(run.Wait(), 255);
  const std::string output = WithoutCarriageReturns(run.Output());
  const std::size_t credit = output.find(creditLine);
  ASSERT_NE(credit, std::string::npos) << output;
  EXPECT_EQ(output.substr(credit), creditLine + "\n^C\n");
}

TEST(BreakOnTerminal, WithoutABreakTheRealTimeShowExitsZero) {
  child::OnTerminal run(INTRO_BINARY, realtimeShow);
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(WithoutCarriageReturns(run.Output()), creditLine + "\n");
}

}  // namespace
