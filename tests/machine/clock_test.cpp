// The virtual clock: what each platform call costs, and the refreshes handed to the front ends.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/display.h"
#include "platform/runtime.h"
#include "host/host_error.h"
#include "machine/machine.h"
#include "tests/support/machine_program.h"

namespace {

using machine::Tick;
using machine::ticksPerRefresh;

machine::Machine& Pc() { return machine::Machine::Current(); }

TEST(Clock, ARefreshIs800By449DotClockTicks) {
  EXPECT_EQ(ticksPerRefresh, 359'200u);
  EXPECT_EQ(machine::ticksPerSecond, 1000 * machine::ticksPerMillisecond);
  // 25,175,000 / 359,200 reduced: about 70.086 refreshes a second.
  EXPECT_EQ(machine::refreshRateNumerator * ticksPerRefresh, machine::refreshRateDenominator * machine::ticksPerSecond);
}

TEST(Clock, EveryPortReadCostsOneIoCycleAndWritesCostNothing) {
  machine::Machine pc(machine::Settings{}, {});
  harness::RunOn(pc, [] {
    const Tick start = Pc().Now();
    platform::PortRead(platform::inputStatus1Port);
    EXPECT_EQ(Pc().Now() - start, 25u);
    EXPECT_EQ(platform::PortRead(0x60), 0xFF);  // nothing answers other ports
    EXPECT_EQ(Pc().Now() - start, 50u);
    platform::PortWrite(platform::dacWriteIndexPort, 1);
    platform::PortWrite(platform::dacDataPort, 1);
    EXPECT_EQ(Pc().Now() - start, 50u);
  });
}

TEST(Clock, DelayMsAdvancesExactlyItsMilliseconds) {
  for (const uint16_t ms : {uint16_t{0}, uint16_t{1}, uint16_t{5}, uint16_t{10}, uint16_t{20}, uint16_t{65535}}) {
    machine::Machine pc(machine::Settings{}, {});
    harness::RunOn(pc, [ms] { platform::DelayMs(ms); });
    EXPECT_EQ(pc.Now(), Tick{ms} * 25'175u) << ms << " ms";
  }
}

// --speed sets the frame cost: by default one refresh, "max" none at all.
TEST(Clock, EachScreenWriteCostsTheProcessorTimeOfOneFrame) {
  for (const Tick frameTicks : {ticksPerRefresh, Tick{0}, Tick{1'000'003}}) {
    machine::Settings settings;
    settings.frameTicks = frameTicks;
    machine::Machine pc(settings, {});
    harness::RunOn(pc, [] {
      for (int n = 0; n < 3; ++n) {
        platform::ScreenWriteStarts();
        platform::ScreenWritten();
      }
    });
    EXPECT_EQ(pc.Now(), 3 * frameTicks) << frameTicks;
  }
}

struct SeenRefresh {
  uint64_t refresh;
  Tick now;
  Tick machineNow;
  uint8_t pixel;
  bool operator==(const SeenRefresh&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SeenRefresh& r) {
  return out << "{refresh " << r.refresh << ", now " << r.now << ", machine " << r.machineNow << ", pixel "
             << int{r.pixel} << "}";
}

// Every boundary is handed over in order, at its own tick, with the VGA as it is at that tick,
// even when one call's time spans several of them.
TEST(Clock, RefreshBoundariesReachTheFrontEndsInOrderWithTheStateOfTheirMoment) {
  std::vector<SeenRefresh> seen;
  harness::CallbackFrontEnd frontEnd;
  frontEnd.onRefresh = [&](const machine::Vga& vga, uint64_t refresh, Tick now) {
    seen.push_back(SeenRefresh{refresh, now, machine::Machine::Current().Now(), vga.Pixels()[0]});
  };
  machine::Machine pc(machine::Settings{}, {&frontEnd});
  harness::RunOn(pc, [] {
    uint8_t* const video = platform::VideoMemory();
    video[0] = 1;
    Pc().Advance(ticksPerRefresh - 1);
    video[0] = 2;
    Pc().Advance(1);
    video[0] = 3;
    Pc().Advance(3 * ticksPerRefresh + 7);
    video[0] = 4;
  });
  const Tick t = ticksPerRefresh;
  const std::vector<SeenRefresh> expected = {
      {0, 0, 0, 0},  // as the machine is switched on, before the program
      {1, t, t, 2},
      {2, 2 * t, 2 * t, 3},
      {3, 3 * t, 3 * t, 3},
      {4, 4 * t, 4 * t, 3},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(pc.Now(), 4 * t + 7);
}

// A frame's time passes before its screen write: meanwhile the refreshes show the picture before it
// (so the palette strip is seen before the first frame), and the write reaches the front ends as
// it is made.
TEST(Clock, TheFrameTimePassesBeforeItsScreenWrite) {
  std::vector<Tick> writes;
  std::vector<uint8_t> shownAtRefresh;
  harness::CallbackFrontEnd frontEnd;
  frontEnd.onScreenWritten = [&](const machine::Vga&, Tick now) { writes.push_back(now); };
  frontEnd.onRefresh = [&](const machine::Vga& vga, uint64_t, Tick) { shownAtRefresh.push_back(vga.Pixels()[0]); };
  machine::Machine pc(machine::Settings{}, {&frontEnd});
  harness::RunOn(pc, [] {
    for (uint8_t n = 1; n <= 3; ++n) {
      platform::ScreenWriteStarts();
      platform::VideoMemory()[0] = n;
      platform::ScreenWritten();
    }
  });
  EXPECT_EQ(writes, (std::vector<Tick>{ticksPerRefresh, 2 * ticksPerRefresh, 3 * ticksPerRefresh}));
  // Each refresh boundary falls at the end of a frame's time, just before its write.
  EXPECT_EQ(shownAtRefresh, (std::vector<uint8_t>{0, 0, 1, 2}));
}

TEST(Clock, AMachineRunsItsProgramOnce) {
  machine::Machine pc(machine::Settings{}, {});
  EXPECT_EQ(harness::RunOn(pc, [] {}), 0);
  EXPECT_THROW(harness::RunOn(pc, [] {}), std::logic_error);
}

}  // namespace
