// A recording through the real ffmpeg, in-process: the lossless video decodes to exactly the
// pictures the monitor showed at each refresh, and a run cut short leaves no file behind.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "host/record/recording.h"
#include "host/record/stop_signals.h"
#include "machine/machine.h"
#include "show/show.h"
#include "tests/support/machine_program.h"
#include "tests/support/child_process.h"
#include "tests/support/expected_frame.h"
#include "tests/support/temporary_directory.h"

namespace {

using machine::Tick;
using machine::ticksPerRefresh;
using machine::ticksPerSecond;

// Plays the program on the machine with two front ends side by side, one encoding the video and
// one collecting expected pictures, then decodes the finished file and compares the two byte for
// byte. The fixed time of day keeps the clock from varying between runs, which matters because one
// run measures the show's length and another is recorded over a span computed from it. The last
// test cuts a run short and checks that finishing it throws.
machine::Settings FixedShow() {
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  return settings;
}

// Runs the whole program with no front ends and reads the machine's time where it stopped, so that
// a span can be placed relative to the end before the recorded run begins.
Tick ShowLength() {
  machine::Machine pc(FixedShow(), {});
  pc.Run(ProgramEntry);
  return pc.Now();
}

// Keeps the expected picture of each refresh in the span, beside the recorder: the refreshes the
// machine hands over, then those of the tail after the program's end.
class Witness final : public machine::FrontEnd {
 public:
  explicit Witness(host::RecordingSpan span) : span_(span) {}

  void Refresh(const machine::Vga& vga, uint64_t refresh, Tick) override {
    // One past the newest refresh handed over, so the tail neither repeats nor skips a picture.
    next_ = refresh + 1;
    Keep(vga, refresh);
  }
  void ProgramEnded(const machine::Vga& vga, Tick now, int) override {
    // The bound is exclusive: a refresh exactly at now + tail is left out. Keep still applies the
    // span, so tail refreshes at or after its end are dropped.
    for (uint64_t refresh = next_; refresh * ticksPerRefresh < now + span_.tail; ++refresh) Keep(vga, refresh);
  }

  std::vector<std::vector<uint8_t>> frames;

 private:
  void Keep(const machine::Vga& vga, uint64_t refresh) {
    const Tick moment = refresh * ticksPerRefresh;
    // The span is half-open: a refresh at from is kept and one at to is not. Without a to, only
    // the tail limits it.
    if (moment >= span_.from && (!span_.to || moment < *span_.to)) frames.push_back(fake::ExpectedFrame(vga, refresh));
  }
  host::RecordingSpan span_;
  uint64_t next_ = 0;
};

using harness::StopAt;

host::RecordOptions MkvInto(const std::filesystem::path& file, host::RecordingSpan span) {
  // The result is dereferenced unchecked, so the path's extension must be one that has a format.
  const host::VideoFormat format = *host::FormatForPath(file);
  return host::RecordOptions{file, format, format.defaultSize, span, false, host::Scale::nearest, std::nullopt};
}

std::string Decode(const std::filesystem::path& file) {
  // Raw rgb24 on standard output has no headers or padding, so frame i starts at i times the frame
  // size.
  const child::Result decoded = child::Run(
      "/usr/bin/ffmpeg", {"-hide_banner", "-nostdin", "-v", "error", "-i", file.string(), "-f", "rawvideo",
                          "-pix_fmt", "rgb24", "pipe:1"});
  EXPECT_EQ(decoded.exitCode, 0) << decoded.standardError;
  return decoded.standardOutput;
}

struct Stretch {
  const char* name;
  double fromSecondsBeforeEnd;  // negative: seconds after the start
  std::optional<double> lengthSeconds;
  double tailSeconds;
};

void PrintTo(const Stretch& stretch, std::ostream* out) { *out << stretch.name; }

class LosslessRecording : public testing::TestWithParam<Stretch> {};

TEST_P(LosslessRecording, DecodesToExactlyThePicturesOfItsRefreshes) {
  const Stretch& stretch = GetParam();
  const Tick end = ShowLength();
  auto ticks = [](double seconds) { return static_cast<Tick>(seconds * ticksPerSecond); };
  host::RecordingSpan span;
  // A stretch of -1.0 starts 1 s into the show; 0.15 starts 0.15 s before its end and, with a 0.25
  // s tail, covers 0.4 s.
  span.from = stretch.fromSecondsBeforeEnd < 0 ? ticks(-stretch.fromSecondsBeforeEnd)
                                               : end - ticks(stretch.fromSecondsBeforeEnd);
  if (stretch.lengthSeconds) span.to = span.from + ticks(*stretch.lengthSeconds);
  span.tail = ticks(stretch.tailSeconds);

  scratch::TemporaryDirectory directory;
  const std::filesystem::path file = directory.Path() / "show.mkv";
  Witness witness(span);
  {
    // Declared before the machine, so it outlives the machine that calls its front end; both are
    // gone before the directory is listed.
    host::Recording recording(MkvInto(file, span), ticksPerRefresh);
    machine::Machine pc(FixedShow(), {&recording.FrontEnd(), &witness});
    EXPECT_EQ(recording.Finish(pc.Run(ProgramEntry)), 0);
  }
  EXPECT_EQ(scratch::SortedNames(directory.Path()), std::vector<std::string>{"show.mkv"});

  const std::string decoded = Decode(file);
  ASSERT_FALSE(witness.frames.empty());
  // Must stop the test on a mismatch, since the loop slices decoded by the witness's frame count.
  ASSERT_EQ(decoded.size(), witness.frames.size() * fake::frameBytes);
  for (std::size_t i = 0; i < witness.frames.size(); ++i) {
    const std::string_view frame(decoded.data() + i * fake::frameBytes, fake::frameBytes);
    // char may be signed, so a byte of 255 could compare as -1 without the cast.
    EXPECT_TRUE(std::equal(frame.begin(), frame.end(), witness.frames[i].begin(),
                           [](char a, uint8_t b) { return static_cast<uint8_t>(a) == b; }))
        << "frame " << i << " of the video differs from the monitor's picture";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stretches, LosslessRecording,
    testing::Values(Stretch{"TheStream", -1.0, 0.2, 3.0},
                    Stretch{"TheFadeIntoTheCreditLine", 0.15, std::nullopt, 0.25}),
    [](const testing::TestParamInfo<Stretch>& instance) { return std::string(instance.param.name); });

TEST(Recording, RunStoppedBeforeItsEndLeavesNoFile) {
  scratch::TemporaryDirectory directory;
  host::Recording recording(MkvInto(directory.Path() / "show.mkv", host::RecordingSpan{}), ticksPerRefresh);
  StopAt closedWindow(50);
  machine::Machine pc(FixedShow(), {&recording.FrontEnd(), &closedWindow});
  const int exitCode = pc.Run(ProgramEntry);
  try {
    recording.Finish(exitCode);
    ADD_FAILURE() << "Finish accepted a recording cut short";
  } catch (const host::Interrupted& interruption) {
    EXPECT_EQ(interruption.exitCode, 255);
  }
  // The recording is still in scope here, so the file's removal cannot depend on its destructor.
  EXPECT_EQ(scratch::SortedNames(directory.Path()), std::vector<std::string>{}) << "only the temporary file existed, and it is gone";
}

}  // namespace
