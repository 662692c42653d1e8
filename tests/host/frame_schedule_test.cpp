// Pacing by the host's frame times (the web page's animation frames) on displays of any rate: at
// each frame the newest refresh due there, each refresh at most once, the show at its own pace.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <ostream>

#include "host/pacing/frame_schedule.h"
#include "tests/support/fake_wall_clock.h"

namespace {

using namespace std::chrono_literals;
using Nanoseconds = std::chrono::nanoseconds;
using Verdict = host::FrameSchedule::Verdict;

// A display whose frames come every `period`: Now() is the latest frame's time, and sleeping
// waits for frames until one comes at or after the moment.
harness::FakeWallClock DisplayFrames(Nanoseconds period) {
  return harness::FakeWallClock::Frames(period, host::WallClock::Time{} + 1h);
}

// The moment of `refresh` after the anchor, on the wall clock, rounded down to the nanosecond.
Nanoseconds RefreshTime(uint64_t refresh) {
  return Nanoseconds(static_cast<int64_t>(refresh * machine::ticksPerRefresh * 1'000'000'000 / machine::ticksPerSecond));
}

struct DisplayRate {
  double hertz;
};

void PrintTo(const DisplayRate& rate, std::ostream* out) { *out << rate.hertz << " Hz"; }

class FrameScheduleAtRate : public ::testing::TestWithParam<DisplayRate> {};

TEST_P(FrameScheduleAtRate, ShowsTheNewestRefreshDueAtEachFrameAtTheShowsOwnPace) {
  const Nanoseconds period(static_cast<int64_t>(1e9 / GetParam().hertz));
  harness::FakeWallClock frames = DisplayFrames(period);
  host::FrameSchedule schedule(frames);
  constexpr uint64_t refreshes = 701;  // 10 s of the show
  std::map<int64_t, uint64_t> shownAtFrame;
  int64_t anchorFrame = -1;
  for (uint64_t refresh = 0; refresh < refreshes; ++refresh) {
    const Verdict verdict = schedule.AtRefresh(refresh);
    if (anchorFrame < 0) anchorFrame = frames.Frame();
    if (verdict == Verdict::Show) {
      ASSERT_FALSE(shownAtFrame.contains(frames.Frame())) << "two refreshes drawn at frame " << frames.Frame();
      shownAtFrame[frames.Frame()] = refresh;
    }
  }
  ASSERT_EQ(anchorFrame, 1) << "the first refresh waits for a frame of its own";
  for (const auto& [frame, refresh] : shownAtFrame) {
    const Nanoseconds sinceAnchor = period * (frame - anchorFrame);
    EXPECT_LE(RefreshTime(refresh), sinceAnchor) << "frame " << frame << " drew refresh " << refresh << " early";
    EXPECT_GT(RefreshTime(refresh + 1), sinceAnchor) << "frame " << frame << " drew refresh " << refresh
                                                     << " when a newer one was due";
  }
  // Every frame draws where the display is slower than the refreshes; every refresh is drawn
  // where it is faster.
  const auto lastFrame = shownAtFrame.rbegin()->first;
  if (GetParam().hertz < 70) {
    EXPECT_EQ(static_cast<int64_t>(shownAtFrame.size()), lastFrame - anchorFrame + 1);
  } else {
    EXPECT_EQ(shownAtFrame.size(), refreshes);
  }
  // The show's pace is its own: 10 s of refreshes take 10 s of frames, whatever the rate.
  EXPECT_NEAR(std::chrono::duration<double>(period * (lastFrame - anchorFrame)).count(),
              std::chrono::duration<double>(RefreshTime(refreshes - 1)).count(), 1.0 / GetParam().hertz + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Displays, FrameScheduleAtRate,
                         ::testing::Values(DisplayRate{30}, DisplayRate{50}, DisplayRate{60}, DisplayRate{75},
                                           DisplayRate{120}, DisplayRate{144}, DisplayRate{240}),
                         [](const ::testing::TestParamInfo<DisplayRate>& instance) {
                           return std::to_string(static_cast<int>(instance.param.hertz)) + "Hz";
                         });

// After a pause the next refresh is drawn at the next frame and the show goes on from there,
// without rushing through the refreshes the pause held back; a display that stalls (a hidden
// tab) is caught up on by passing over what it missed, and then paced again.
TEST(FrameSchedule, APauseRestartsAtTheNextFrameAndAStallIsPassedOver) {
  const Nanoseconds period = 16'666'667ns;
  harness::FakeWallClock frames = DisplayFrames(period);
  host::FrameSchedule schedule(frames);
  for (uint64_t refresh = 0; refresh < 100; ++refresh) schedule.AtRefresh(refresh);

  frames.Spend(300 * period);  // 5 s paused: the next frame comes 300 frames later
  schedule.Restart();
  const int64_t before = frames.Frame();
  EXPECT_EQ(schedule.AtRefresh(100), Verdict::Show);
  EXPECT_EQ(frames.Frame(), before + 1);
  EXPECT_EQ(schedule.AtRefresh(101), Verdict::Show);
  EXPECT_EQ(frames.Frame(), before + 2) << "paced from the restart, one refresh a frame";

  frames.Spend(60 * period);  // a second with no frames
  int passedOver = 0;
  uint64_t refresh = 102;
  while (schedule.AtRefresh(refresh++) == Verdict::Superseded) ++passedOver;
  EXPECT_LE(passedOver, 8) << "more than the pacer's 100 ms of refreshes passed over at once";
  const int64_t caughtUp = frames.Frame();
  for (int shown = 0; shown < 10; ++refresh) shown += schedule.AtRefresh(refresh) == Verdict::Show;
  EXPECT_EQ(frames.Frame(), caughtUp + 10) << "one refresh a frame again after the stall";
}

}  // namespace
