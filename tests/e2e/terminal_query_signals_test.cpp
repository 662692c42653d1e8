// A fatal signal while the terminal is being asked what it draws: the echo and line editing come
// back however the program ends, on a terminal that never answers (the queries' whole second).
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"

namespace {

using namespace std::chrono_literals;

// The last of the queries (the device attributes), written once the modes are changed.
constexpr std::string_view lastQuery = "\x1b[c";

struct QueryCase {
  std::vector<std::string> arguments;
  int signalNumber;
};

void PrintTo(const QueryCase& c, std::ostream* out) {
  *out << sigabbrev_np(c.signalNumber) << (c.arguments.size() > 1 ? " recording" : "");
}

class SignalDuringTheQueries : public testing::TestWithParam<QueryCase> {};

TEST_P(SignalDuringTheQueries, GivesTheModesBackAndEndsWithTheSignal) {
  const QueryCase& c = GetParam();
  const scratch::TemporaryDirectory directory;
  std::vector<std::string> arguments = c.arguments;
  if (arguments.back() == "--record") arguments.push_back((directory.Path() / "show.gif").string());
  child::OnTerminal run(INTRO_BINARY, arguments);
  ASSERT_TRUE(run.WaitForOutput(std::string(lastQuery), 30s)) << "the terminal was never asked";
  // Asked and not answered: the echo and line editing are off now.
  ASSERT_FALSE(run.Echoing());
  run.Signal(c.signalNumber);
  EXPECT_EQ(run.Wait(30s), 128 + c.signalNumber);

  // As a new terminal has them, which is how the program found this one.
  const child::OnTerminal fresh("/bin/true", {});
  EXPECT_EQ(run.InputModes(), fresh.InputModes());
}

std::vector<QueryCase> Cases() {
  // Every fatal signal but SIGINT, which is Ctrl-Break and lets the show go on.
  std::vector<QueryCase> cases;
  for (const int signalNumber : {SIGHUP, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM, SIGPROF, SIGXCPU}) {
    cases.push_back({{"--terminal"}, signalNumber});
  }
  for (const int signalNumber : {SIGALRM, SIGUSR1, SIGXCPU}) {
    cases.push_back({{"--terminal", "--record"}, signalNumber});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringTheQueries, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<QueryCase>& instance) {
                           return std::string(sigabbrev_np(instance.param.signalNumber)) +
                                  (instance.param.arguments.size() > 1 ? "Recording" : "");
                         });

}  // namespace
