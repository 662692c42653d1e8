// The window's pacing against a fake wall clock: which refreshes are shown, dropped, and when.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "host/window/refresh_schedule.h"
#include "machine/clock.h"
#include "machine/machine.h"
#include "host/pacing/pacer.h"
#include "show/show.h"
#include "tests/support/fake_wall_clock.h"

namespace {

using namespace std::chrono_literals;
using std::chrono::nanoseconds;
using Verdict = host::RefreshSchedule::Verdict;

using harness::FakeWallClock;

// Some time after the clock's zero, as a real monotonic clock reads.
constexpr host::WallClock::Time someTimeIn{std::chrono::seconds(1000)};

// The wall-clock distance of n refreshes, to the nanosecond below.
nanoseconds Refreshes(uint64_t n) {
  return nanoseconds(n * machine::ticksPerRefresh * 1'000'000'000 / machine::ticksPerSecond);
}

constexpr nanoseconds hostFrame = 16'666'667ns;  // a 60 Hz host

// A host whose present waits for its next vsync, on a fixed 60 Hz grid.
struct VsyncHost {
  explicit VsyncHost(FakeWallClock& wallClock) : clock(wallClock), grid(wallClock.Now()) {}
  // Presents and returns the vsync at which the picture appears.
  host::WallClock::Time Present() {
    const host::WallClock::Time now = clock.Now();
    host::WallClock::Time vsync = grid;
    while (vsync < now) vsync += hostFrame;
    clock.SleepUntil(vsync);
    return vsync;
  }
  FakeWallClock& clock;
  host::WallClock::Time grid;
};

struct Shown {
  uint64_t refresh;
  host::WallClock::Time vsync;
};

class RefreshScheduleTest : public ::testing::Test {
 protected:
  FakeWallClock clock{someTimeIn};
  host::RefreshSchedule schedule{clock, hostFrame};
};

TEST_F(RefreshScheduleTest, AtEachHostVsyncShowsTheNewestRefreshWhoseMomentHasPassed) {
  VsyncHost host(clock);
  const host::WallClock::Time start = clock.Now();  // refresh 0's moment: the pacer anchors here
  std::vector<Shown> shown;
  for (uint64_t refresh = 0; refresh < 700; ++refresh) {  // ten seconds
    if (schedule.AtRefresh(refresh) != Verdict::Show) continue;
    shown.push_back({refresh, host.Present()});
    schedule.Presented();
  }
  ASSERT_GT(shown.size(), 590u);
  for (std::size_t i = 1; i < shown.size(); ++i) {
    const Shown& s = shown[i];
    EXPECT_LE(start + Refreshes(s.refresh), s.vsync) << "refresh " << s.refresh << " shown before its moment";
    EXPECT_GT(start + Refreshes(s.refresh + 1), s.vsync) << "refresh " << s.refresh << " was not the newest";
    EXPECT_EQ(s.vsync - shown[i - 1].vsync, hostFrame) << "a host vsync went without a new picture";
  }
  const auto& stats = schedule.Stats();
  EXPECT_EQ(stats.shown, shown.size());
  EXPECT_EQ(stats.shown + stats.Dropped(), 700u);
  EXPECT_EQ(stats.late, 0u);
  EXPECT_NEAR(static_cast<double>(stats.superseded), 700.0 - 600.0, 2.0) << "70 refreshes a second on a 60 Hz host";
}

// A host whose present returns at once, after drawing that takes from a fraction of a host frame
// to nearly a refresh (a CRT look at a large size): drawing is no wait for a vsync, so the phase
// set by the first picture stays, and each host frame still shows one picture.
class NoWaitPresentTest : public RefreshScheduleTest, public ::testing::WithParamInterface<nanoseconds> {};

TEST_P(NoWaitPresentTest, ShowsOnePictureEachHostFrameHoweverLongTheDrawing) {
  const host::WallClock::Time start = clock.Now();
  std::vector<uint64_t> shown;
  for (uint64_t refresh = 0; refresh < 700; ++refresh) {
    if (schedule.AtRefresh(refresh) != Verdict::Show) continue;
    EXPECT_EQ(clock.Now(), start + Refreshes(refresh)) << "slept to the refresh's moment, not past it";
    shown.push_back(refresh);
    clock.Spend(GetParam());  // drawing
    schedule.PresentStarts();
    clock.Spend(1ms);  // a present that returns at once
    schedule.Presented();
  }
  // The first picture sets the phase: vsync k is at start + k host frames.
  for (std::size_t k = 1; k < shown.size(); ++k) {
    const host::WallClock::Time vsync = start + static_cast<int64_t>(k) * hostFrame;
    EXPECT_LE(start + Refreshes(shown[k]), vsync) << "refresh " << shown[k] << " is not due by vsync " << k;
    EXPECT_GT(start + Refreshes(shown[k] + 1), vsync) << "refresh " << shown[k] << " is not the newest at vsync " << k;
  }
  EXPECT_NEAR(static_cast<double>(shown.size()), 600.0, 2.0);
  EXPECT_EQ(schedule.Stats().latestLag, 0ns);
}

INSTANTIATE_TEST_SUITE_P(DrawingTimes, NoWaitPresentTest, ::testing::Values(0ms, 7ms, 13ms),
                         [](const auto& instance) {
                           return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(instance.param).count()) + "ms";
                         });

TEST_F(RefreshScheduleTest, VsyncsThatGoByWithoutAPictureKeepTheirPhase) {
  VsyncHost host(clock);
  ASSERT_EQ(schedule.AtRefresh(0), Verdict::Show);  // at the vsync of 0 ms
  host.Present();
  schedule.Presented();
  clock.Spend(580ms);  // 34 vsyncs without a picture
  // Refreshes 41 (585.0 ms) and 42 (599.3 ms) are both due by the vsync of 600 ms: 42 is shown.
  EXPECT_EQ(schedule.AtRefresh(41), Verdict::Superseded);
  EXPECT_EQ(schedule.AtRefresh(42), Verdict::Show);
}

constexpr nanoseconds slowPicture = 40ms;  // a host that needs more than two refreshes for each picture

TEST_F(RefreshScheduleTest, ASlowHostDropsRefreshesInsteadOfFallingBehind) {
  const host::WallClock::Time start = clock.Now();
  for (uint64_t refresh = 0; refresh < 700; ++refresh) {
    const Verdict verdict = schedule.AtRefresh(refresh);
    const nanoseconds lag = clock.Now() - (start + Refreshes(refresh));
    ASSERT_LT(lag, slowPicture + Refreshes(1)) << "lag built up by refresh " << refresh;
    if (verdict != Verdict::Show) continue;
    EXPECT_LT(lag, Refreshes(1)) << "refresh " << refresh << " shown late instead of dropped";
    clock.Spend(slowPicture);
    schedule.Presented();
  }
  const auto& stats = schedule.Stats();
  EXPECT_EQ(stats.shown + stats.Dropped(), 700u);
  EXPECT_GT(stats.late, 0u);
  EXPECT_GE(stats.shown, static_cast<uint64_t>(10s / (slowPicture + Refreshes(1)))) << "the host was kept busy";
  EXPECT_LT(stats.worstLag, slowPicture + Refreshes(1));
}

TEST_F(RefreshScheduleTest, AfterAStallTheShowGoesOnAtItsOwnPaceRatherThanRushing) {
  for (uint64_t refresh = 0; refresh < 100; ++refresh) schedule.AtRefresh(refresh);
  clock.Spend(2s);  // a suspended laptop
  schedule.AtRefresh(100);
  const host::WallClock::Time resumed = clock.Now();
  for (uint64_t refresh = 101; refresh <= 170; ++refresh) schedule.AtRefresh(refresh);
  EXPECT_EQ(clock.Now() - resumed, Refreshes(70)) << "the 70 refreshes after the stall take their own second";
}

// A front end that presents through the schedule on the slow host.
class SlowWindow final : public machine::FrontEnd {
 public:
  explicit SlowWindow(FakeWallClock& clock) : clock_(clock), schedule_(clock, hostFrame) {}
  void Refresh(const machine::Vga&, uint64_t refresh, machine::Tick) override {
    if (!started_) started_ = clock_.Now();
    if (schedule_.AtRefresh(refresh) != Verdict::Show) return;
    clock_.Spend(slowPicture);
    schedule_.Presented();
  }
  nanoseconds Elapsed() { return clock_.Now() - *started_; }
  const host::RefreshSchedule::Statistics& Stats() const { return schedule_.Stats(); }

 private:
  FakeWallClock& clock_;
  host::RefreshSchedule schedule_;
  std::optional<host::WallClock::Time> started_;
};

TEST(RefreshScheduleOnTheMachine, ASlowHostLeavesTheShowsVirtualTimeAndItsRealLengthAsTheyAre) {
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  machine::Machine unpaced(settings, {});
  ASSERT_EQ(unpaced.Run(ProgramEntry), 0);

  FakeWallClock clock{someTimeIn};
  SlowWindow window(clock);
  machine::Machine paced(settings, {&window});
  ASSERT_EQ(paced.Run(ProgramEntry), 0);

  EXPECT_EQ(paced.Now(), unpaced.Now()) << "the show's virtual time does not depend on the host";
  const nanoseconds virtualLength(paced.Now() * 1'000'000'000 / machine::ticksPerSecond);
  EXPECT_GT(window.Elapsed(), virtualLength - Refreshes(1));
  EXPECT_LT(window.Elapsed(), virtualLength + slowPicture + Refreshes(1)) << "no lag built up over the whole show";
  EXPECT_GT(window.Stats().late, 0u);
}

}  // namespace
