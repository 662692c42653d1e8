// SIGINT as Ctrl-Break: pressed while the object lives, the earlier handler back once it goes.
#include <gtest/gtest.h>

#include <signal.h>

#include "host/posix/interrupt_as_break.h"
#include "machine/keyboard.h"

namespace {

// Raises SIGINT during and after the life of an InterruptAsBreak and counts calls of an earlier
// handler to show which one received it.
volatile sig_atomic_t earlierHandlerCalls = 0;

void EarlierHandler(int) { earlierHandlerCalls = earlierHandlerCalls + 1; }

TEST(InterruptAsBreak, PressesCtrlBreakWhileItLivesAndGivesTheSignalBack) {
  struct sigaction earlier {};
  earlier.sa_handler = EarlierHandler;
  sigemptyset(&earlier.sa_mask);
  struct sigaction outside {};
  ASSERT_EQ(sigaction(SIGINT, &earlier, &outside), 0);
  // Clears a break that may still be pending, so the checks see only their own signals.
  machine::Keyboard::TakeBreak();
  earlierHandlerCalls = 0;
  {
    const host::posix::InterruptAsBreak breakOnInterrupt;
    raise(SIGINT);
    EXPECT_TRUE(machine::Keyboard::TakeBreak());
    EXPECT_EQ(earlierHandlerCalls, 0);
  }
  raise(SIGINT);
  EXPECT_FALSE(machine::Keyboard::TakeBreak());
  EXPECT_EQ(earlierHandlerCalls, 1);
  // Restores the handling in force before the test.
  sigaction(SIGINT, &outside, nullptr);
}

}  // namespace
