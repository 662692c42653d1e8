// Real-time pacing against a fake wall clock: it sleeps to each moment, keeps no drift, reports a
// slow host as late, and re-anchors after a long stall.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "host/pacing/pacer.h"
#include "tests/support/fake_wall_clock.h"

namespace {

using namespace std::chrono_literals;
using machine::Tick;
using machine::ticksPerRefresh;
using Nanoseconds = std::chrono::nanoseconds;

// An hour after the clock's zero, as a real monotonic clock reads some time after boot.
constexpr host::WallClock::Time anHourIn{std::chrono::hours(1)};

// n refreshes of virtual time on the wall clock, rounded down to the nanosecond.
Nanoseconds RefreshesOfTime(uint64_t n) {
  return Nanoseconds(static_cast<int64_t>(n * ticksPerRefresh * 1'000'000'000 / machine::ticksPerSecond));
}

const Nanoseconds refresh = RefreshesOfTime(1);  // about 14.27 ms

TEST(Pacer, SleepsToEachRefreshWithoutDrift) {
  harness::FakeWallClock clock(anHourIn);
  host::Pacer pacer(clock);
  const auto start = clock.now;
  for (uint64_t r = 0; r <= 1000; ++r) {
    clock.Spend(3ms);  // the host's own work for a frame, well under a refresh
    EXPECT_TRUE(pacer.WaitFor(r * ticksPerRefresh)) << r;
    ASSERT_EQ(pacer.LatestLag(), 0ns);
  }
  // Each sleep aims at the anchor plus the virtual time, never at "now plus a refresh", so the
  // host's work and rounding do not add up over the run.
  EXPECT_EQ(clock.now - start, 3ms + RefreshesOfTime(1000));
  // Never spins: one look at the clock and at most one sleep for each refresh.
  EXPECT_EQ(clock.nowCalls, 1001);
  EXPECT_LE(clock.sleeps, 1001);
}

TEST(Pacer, ASlowHostIsReportedLateAndNeverSleeps) {
  harness::FakeWallClock clock(anHourIn);
  const Nanoseconds maxLag = 100ms;
  host::Pacer pacer(clock, maxLag);
  pacer.WaitFor(0);
  const int sleepsBefore = clock.sleeps;
  for (uint64_t r = 1; r <= 200; ++r) {
    clock.Spend(refresh * 3 / 2);  // each frame takes the host one and a half refreshes
    EXPECT_FALSE(pacer.WaitFor(r * ticksPerRefresh)) << r;
    // The virtual clock does not try to make up the time: the lag stays bounded by re-anchoring.
    EXPECT_GT(pacer.LatestLag(), 0ns);
    EXPECT_LE(pacer.LatestLag(), maxLag + refresh);
  }
  EXPECT_EQ(clock.sleeps, sleepsBefore);
}

TEST(Pacer, AShortHiccupIsCaughtUpOnTheOriginalSchedule) {
  harness::FakeWallClock clock(anHourIn);
  host::Pacer pacer(clock);
  pacer.WaitFor(0);
  const auto moment10 = pacer.MomentOf(10 * ticksPerRefresh);
  clock.Spend(50ms);  // under the 100 ms allowed: no re-anchoring
  int late = 0;
  for (uint64_t r = 1; r <= 10; ++r) {
    if (!pacer.WaitFor(r * ticksPerRefresh)) ++late;
  }
  EXPECT_EQ(late, 3);  // 50 ms covers refreshes 1 to 3
  EXPECT_EQ(pacer.MomentOf(10 * ticksPerRefresh), moment10);
  EXPECT_EQ(clock.now, moment10);
}

TEST(Pacer, ALongStallMovesTheAnchorInsteadOfRushing) {
  harness::FakeWallClock clock(anHourIn);
  host::Pacer pacer(clock);
  pacer.WaitFor(0);
  pacer.WaitFor(ticksPerRefresh);
  clock.Spend(2s);  // a suspended laptop
  EXPECT_FALSE(pacer.WaitFor(2 * ticksPerRefresh));
  EXPECT_GT(pacer.LatestLag(), 1s);
  const auto resumed = clock.now;
  EXPECT_EQ(pacer.MomentOf(2 * ticksPerRefresh), resumed);
  // From here on the show keeps its own pace again: each refresh sleeps one refresh further.
  for (uint64_t r = 3; r <= 6; ++r) {
    EXPECT_TRUE(pacer.WaitFor(r * ticksPerRefresh)) << r;
    EXPECT_EQ(clock.now, resumed + RefreshesOfTime(r - 2));
  }
}

TEST(Pacer, TheFirstCallAnchorsAtAnyTick) {
  harness::FakeWallClock clock(anHourIn);
  host::Pacer pacer(clock);
  const auto start = clock.now;
  EXPECT_TRUE(pacer.WaitFor(1234 * ticksPerRefresh));
  EXPECT_EQ(clock.now, start);
  EXPECT_TRUE(pacer.WaitFor(1235 * ticksPerRefresh));
  EXPECT_EQ(clock.now, start + refresh);
}

}  // namespace
