// The recording front end against a fake encoder: one frame per refresh, each the monitor picture
// at that refresh, over the stretch of virtual time asked for.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "host/record/pipe_frame.h"
#include "host/record/recorder.h"
#include "host/record/video_format.h"
#include "host/host_error.h"
#include "machine/machine.h"
#include "show/show.h"
#include "tests/support/machine_program.h"
#include "tests/support/expected_frame.h"

namespace {

using machine::Tick;
using machine::ticksPerRefresh;
using machine::ticksPerSecond;

// The refreshes whose moments fall in [from, to).
uint64_t RefreshesBetween(Tick from, Tick to) {
  auto firstAtOrAfter = [](Tick moment) { return (moment + ticksPerRefresh - 1) / ticksPerRefresh; };
  return firstAtOrAfter(to) - firstAtOrAfter(from);
}

// Frames a second: every refresh, every second one, or a video site's rate.
const host::FrameRate everyRefresh{machine::refreshRateNumerator, machine::refreshRateDenominator};
const host::FrameRate everySecondRefresh{machine::refreshRateNumerator, 2 * machine::refreshRateDenominator};

// Checks each frame as it arrives against the VGA at the refresh it stands for: frame n is the
// newest refresh at n / rate after the first, worked out here in floating point. The machine's
// VGA is the state at that refresh, since the recorder writes its frame while the machine hands
// the refresh over (or, in the tail, holds still).
class CheckingSink final : public host::FrameSink {
 public:
  CheckingSink(uint64_t firstRefresh, host::FrameRate rate) : firstRefresh_(firstRefresh), rate_(rate) {}
  void Attach(const machine::Vga& vga) { vga_ = &vga; }

  void WriteFrame(const host::IndexedPicture& picture, bool changed) override {
    const double refreshesPerFrame = static_cast<double>(rate_.denominator) * machine::refreshRateNumerator /
                                     (static_cast<double>(rate_.numerator) * machine::refreshRateDenominator);
    const uint64_t refresh = firstRefresh_ + static_cast<uint64_t>(static_cast<double>(frames) * refreshesPerFrame + 1e-9);
    if (changed || frames == 0) host::DrawPipeFrame(picture, drawn_);
    const std::span<const uint8_t> rgb(reinterpret_cast<const uint8_t*>(drawn_.pixels.data()), drawn_.pixels.size() * 3);
    if (!fake::ShowsTheVga(rgb, *vga_, refresh) && wrongRefreshes.size() < 10) {
      wrongRefreshes.push_back(refresh);
    }
    textFrames += vga_->InTextMode() ? 1u : 0u;
    ++frames;
  }

  uint64_t frames = 0;
  uint64_t textFrames = 0;
  std::vector<uint64_t> wrongRefreshes;

 private:
  const machine::Vga* vga_ = nullptr;
  uint64_t firstRefresh_;
  host::FrameRate rate_;
  host::RgbPicture drawn_;  // the latest frame drawn: a frame that did not change must look the same
};

using harness::StopAt;

struct ShowRun {
  int exitCode;
  Tick end;  // the machine's clock when the run ended
};

// The show on a machine with a fixed time of day; a frame time of 0 (an unlimited processor) makes
// it short, about two seconds of pauses and retrace waits.
ShowRun RunShow(host::Recorder& recorder, CheckingSink& sink, machine::FrontEnd* after = nullptr,
                Tick frameTicks = ticksPerRefresh) {
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  settings.frameTicks = frameTicks;
  std::vector<machine::FrontEnd*> frontEnds = {&recorder};
  if (after) frontEnds.push_back(after);
  machine::Machine pc(settings, frontEnds);
  sink.Attach(pc.Display());
  const int exitCode = pc.Run(ProgramEntry);
  return ShowRun{exitCode, pc.Now()};
}

TEST(Recorder, WholeShowIsOneFramePerRefreshOfItsVirtualDurationPlusTheTail) {
  CheckingSink sink(0, everyRefresh);
  host::Recorder recorder(everyRefresh, host::RecordingSpan{}, sink);
  const ShowRun run = RunShow(recorder, sink);

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(recorder.Complete());
  EXPECT_EQ(sink.frames, RefreshesBetween(0, run.end + host::defaultTail));
  const double expected = static_cast<double>(run.end + host::defaultTail) * machine::refreshRateNumerator /
                          machine::refreshRateDenominator / ticksPerSecond;
  EXPECT_NEAR(static_cast<double>(sink.frames), expected, 1.0);
  EXPECT_EQ(sink.wrongRefreshes, std::vector<uint64_t>{}) << "frames that differ from the VGA at their refresh";
  // The text screen with the credit line, held through the tail.
  EXPECT_GE(sink.textFrames, RefreshesBetween(run.end, run.end + host::defaultTail));
  // Pauses, the fade's held picture and the tail repeat frames rather than drawing them again.
  EXPECT_LT(recorder.FramesRendered(), recorder.FramesWritten());
}

TEST(Recorder, FromAndToRecordTheirStretchAndEndTheShowThere) {
  const Tick from = 10 * ticksPerSecond + 12345, to = 11 * ticksPerSecond;
  CheckingSink sink((from + ticksPerRefresh - 1) / ticksPerRefresh, everyRefresh);
  host::Recorder recorder(everyRefresh, host::RecordingSpan{from, to, host::defaultTail}, sink);
  const ShowRun run = RunShow(recorder, sink);

  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(recorder.Complete());
  EXPECT_EQ(sink.frames, RefreshesBetween(from, to));
  EXPECT_EQ(sink.wrongRefreshes, std::vector<uint64_t>{});
  EXPECT_LT(run.end, to + 2 * ticksPerRefresh) << "the show should stop once the stretch is recorded";
}

TEST(Recorder, HalfRateTakesEverySecondRefresh) {
  const Tick from = 5 * ticksPerSecond, to = 6 * ticksPerSecond;
  CheckingSink sink((from + ticksPerRefresh - 1) / ticksPerRefresh, everySecondRefresh);
  host::Recorder recorder(everySecondRefresh, host::RecordingSpan{from, to, host::defaultTail}, sink);
  RunShow(recorder, sink);

  EXPECT_EQ(sink.frames, (RefreshesBetween(from, to) + 1) / 2);
  EXPECT_EQ(sink.wrongRefreshes, std::vector<uint64_t>{});
}

// 60 and 50 a second: each frame the refresh a display of that rate shows, about 1 in 7 (or 2 in 7)
// passed over, the video as long as the show.
TEST(Recorder, AVideoSitesRateTakesTheNewestRefreshAtEachFramesMoment) {
  for (const uint64_t perSecond : {60u, 50u}) {
    const Tick from = 5 * ticksPerSecond, to = 7 * ticksPerSecond;
    const host::FrameRate rate{perSecond, 1};
    CheckingSink sink((from + ticksPerRefresh - 1) / ticksPerRefresh, rate);
    host::Recorder recorder(rate, host::RecordingSpan{from, to, host::defaultTail}, sink);
    RunShow(recorder, sink);
    EXPECT_NEAR(static_cast<double>(sink.frames), 2.0 * static_cast<double>(perSecond), 1.0) << perSecond;
    EXPECT_EQ(sink.wrongRefreshes, std::vector<uint64_t>{}) << perSecond;
  }
}

TEST(Recorder, TailCanBeSetToNothingOrCutByTo) {
  CheckingSink untailed(0, everyRefresh);
  host::Recorder measure(everyRefresh, host::RecordingSpan{0, std::nullopt, 0}, untailed);
  const ShowRun whole = RunShow(measure, untailed, nullptr, 0);
  EXPECT_EQ(untailed.frames, whole.end / ticksPerRefresh + 1) << "no tail: exactly the refreshes the show ran through";
  EXPECT_EQ(untailed.wrongRefreshes, std::vector<uint64_t>{});

  const Tick to = whole.end + ticksPerSecond;
  CheckingSink sink(0, everyRefresh);
  host::Recorder recorder(everyRefresh, host::RecordingSpan{0, to, host::defaultTail}, sink);
  RunShow(recorder, sink, nullptr, 0);
  EXPECT_TRUE(recorder.Complete());
  EXPECT_EQ(sink.frames, RefreshesBetween(0, to));
  EXPECT_EQ(sink.wrongRefreshes, std::vector<uint64_t>{});
}

TEST(Recorder, RunStoppedBySomethingElseIsNotComplete) {
  CheckingSink sink(0, everyRefresh);
  host::Recorder recorder(everyRefresh, host::RecordingSpan{}, sink);
  StopAt closedWindow(100);
  const ShowRun run = RunShow(recorder, sink, &closedWindow);
  EXPECT_EQ(run.exitCode, 255);
  EXPECT_FALSE(recorder.Complete());
}

}  // namespace
