// Keys typed on the terminal during the show: left for the next reader after a normal exit,
// discarded when a break is acted on. A shell runs the program, then reads one line.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"

namespace {

using namespace std::chrono_literals;

// The shell ignores SIGINT so that only the program answers it; the program takes it over. The
// shell says "ready" once it ignores SIGINT: a press before that would end the shell itself.
child::OnTerminal ShellAround(const std::vector<std::string>& options) {
  std::string script = "trap '' INT; echo ready; \"$0\"";
  for (const std::string& option : options) script += " " + option;
  script += "; echo \"exit:$?\"; read line; echo \"got:$line\"";
  return child::OnTerminal("/bin/sh", {"-c", script, INTRO_BINARY});
}

TEST(TypedKeys, AreStillWaitingAfterANormalExit) {
  child::OnTerminal run = ShellAround({"--headless", "--realtime", "--speed", "max"});
  run.Type("abc\n");
  EXPECT_TRUE(run.WaitForOutput("exit:0", 30s)) << run.Output();
  EXPECT_TRUE(run.WaitForOutput("got:abc", harness::eventLimit)) << run.Output();
  EXPECT_EQ(run.Wait(), 0);
}

TEST(TypedKeys, AreDiscardedWhenABreakIsActedOn) {
  child::OnTerminal run = ShellAround({"--headless", "--realtime", "--speed", "max"});
  ASSERT_TRUE(run.WaitForOutput("ready", 30s)) << run.Output();  // a press before would end the shell
  run.Type("abc\n");
  // Until the program has taken SIGINT over it ignores it, as the shell does (on a loaded machine
  // that can take a while); a press counts once.
  harness::WaitUntil([&run] {
    run.SignalGroup(SIGINT);
    return run.WaitForOutput("exit:", 50ms);
  });
  ASSERT_TRUE(run.WaitForOutput("exit:255", 30s)) << run.Output();
  run.Type("xyz\n");
  EXPECT_TRUE(run.WaitForOutput("got:xyz", harness::eventLimit)) << run.Output();
  EXPECT_EQ(run.Wait(), 0);
}

}  // namespace
