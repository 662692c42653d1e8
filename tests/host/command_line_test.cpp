// The command line's mapping onto the machine's settings.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host/command_line/command_line.h"
#include "tests/support/command_line.h"

namespace {

// Argument lists are parsed and the resulting options compared with the expected machine and
// front-end settings. Each test goes through this helper, which also requires an empty message, so
// an accepted command line that still reports something fails. The result stays optional, and
// callers must assert it before reading any setting.
std::optional<host::Options> Parse(const std::vector<std::string>& arguments) {
  const host::ParseResult result = harness::Parse(arguments);
  EXPECT_EQ(result.message, "");
  return result.options;
}

TEST(CommandLine, WithoutOptionsTheMachineHasItsDefaults) {
  const auto options = Parse({});
  ASSERT_TRUE(options);
  EXPECT_FALSE(options->machine.fixedTime);
  EXPECT_EQ(options->machine.frameTicks, machine::ticksPerRefresh);
  EXPECT_EQ(options->machine.freeMemory, machine::defaultFreeMemory);
  EXPECT_EQ(options->machine.startMode, 0x03);
  EXPECT_FALSE(options->realtime);
  EXPECT_TRUE(options->mirrorConsoleToTerminal);
  EXPECT_TRUE(options->breakOnInterruptSignal);
}

TEST(CommandLine, SpeedSetsTheProcessorTimeOfOneFrame) {
  const struct {
    const char* speed;
    machine::Tick frameTicks;
  } cases[] = {
      {"max", 0},
      {"70", 359'643},   // 25,175,000 / 70, rounded
      {"1", 25'175'000},  // the slowest accepted
      {"1000", 25'175},
      {"70.086", 359'202},  // the rounded refresh rate, within 2 ticks of one refresh
  };
  // The expected ticks are the clock rate over the speed, rounded to nearest: 25,175,000 / 70 is
  // 359,642.86, so 359,643. "max" is the exception, a word that gives 0 ticks per frame.
  for (const auto& c : cases) {
    const auto options = Parse({"--speed", c.speed});
    ASSERT_TRUE(options) << c.speed;
    EXPECT_EQ(options->machine.frameTicks, c.frameTicks) << c.speed;
  }
}

TEST(CommandLine, TimeOfDayIsTakenFieldByField) {
  const auto options = Parse({"--time", "23:59:58.07"});
  // The short circuit keeps fixedTime from being read when parsing failed, and the assertion
  // guards the dereference on the next line.
  ASSERT_TRUE(options && options->machine.fixedTime);
  const platform::TimeOfDay& t = *options->machine.fixedTime;
  EXPECT_EQ(t.hours, 23);
  EXPECT_EQ(t.minutes, 59);
  EXPECT_EQ(t.seconds, 58);
  // The leading zero counts: ".07" is 7 hundredths, not 70.
  EXPECT_EQ(t.hundredths, 7);
}

TEST(CommandLine, FreeMemoryAndRealtime) {
  // An option with a value takes it from the next argument, while the two flags after it take
  // none.
  const auto options = Parse({"--free-memory", "64999", "--realtime", "--headless"});
  ASSERT_TRUE(options);
  EXPECT_EQ(options->machine.freeMemory, 64'999u);
  EXPECT_TRUE(options->realtime);
  EXPECT_EQ(options->frontEnd, host::FrontEndChoice::Headless);
}

}  // namespace
