// Ctrl-Break as SIGINT on a terminal: the show runs on, then the credit line, "^C" and exit 255.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <string>

#include "tests/support/child_process.h"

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
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      std::error_code unreadable;
      if (std::filesystem::read_symlink(entry.path(), unreadable) == "/dev/tty") return true;
    }
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

// About two seconds of real time: the pauses and the fade, with the frames costing nothing.
const std::vector<std::string> realtimeShow = {"--headless", "--realtime", "--speed", "max", "--time", "12:00:00.00"};

class BreakOnTerminal : public ::testing::TestWithParam<int> {};

TEST_P(BreakOnTerminal, ShowsTheCreditLineThenCaretCAndExits255) {
  child::OnTerminal run(INTRO_BINARY, realtimeShow);
  ASSERT_TRUE(run.WaitUntilCatching(SIGINT, 10s)) << "the program never took over SIGINT";
  ASSERT_TRUE(OpenedTheTerminal(run.Pid(), 10s)) << "the program never opened its terminal";
  for (int press = 0; press < GetParam(); ++press) {
    run.Signal(SIGINT);
    ASSERT_TRUE(run.WaitUntilDelivered(SIGINT, 10s)) << "press " << press;  // each press one signal, none merged
  }
  EXPECT_FALSE(run.WaitForOutput("Tarvolink", 300ms)) << "the break cut the show short";
  EXPECT_EQ(run.Wait(), 255);
  EXPECT_EQ(WithoutCarriageReturns(run.Output()), creditLine + "\n^C\n");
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
