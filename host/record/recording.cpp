// A recording from start to finish: the parts in the order they must come up and go down.
#include "host/record/recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <optional>
#include <string>

#include "host/environment_variables.h"
#include "host/files/written_report.h"
#include "host/posix/environment.h"
#include "host/record/recording_chapters.h"
#include "show/show_facts.h"

namespace host {

namespace {

// Brings a recording up, and either publishes it or removes it. The constructor opens the output
// and, through Frames, the GIF writer or the encoder with its frames, which the recorder then
// feeds during the run. Finish hands over to Complete, where the order is fixed: check the run,
// flush the frames, end the encoder or sync the file, publish, report. An exception on that way
// makes Finish take the parts down and then goes on to the caller.
std::string Seconds(machine::Tick ticks) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(ticks) / machine::ticksPerSecond);
  return text;
}

// How long the encoder may take no data before the recording gives up on it: the environment's
// INTRO_ENCODER_STALL_SECONDS, or ten seconds.
std::chrono::milliseconds EncoderStallLimit() {
  return posix::SecondsFromEnvironment(EnvironmentVariable::EncoderStallSeconds).value_or(FfmpegEncoder::defaultStallLimit);
}

}  // namespace

machine::Tick EstimatedShowLength(machine::Tick frameTicks) {
  return show::screenWrites * frameTicks + show::pausesBeforeFadeMs * machine::ticksPerMillisecond +
         show::fadeSteps * machine::ticksPerRefresh;
}

FrameSink& Recording::Frames(const RecordOptions& options, machine::Tick frameTicks) {
  const VideoPlan plan = PlanVideo(options.format, options.size, options.scale, options.rate);
  if (options.format.container == Container::Gif) {
    std::string name = "'";
    name += options.output.string();
    name += '\'';
    gif_ = std::make_unique<GifFrames>(output_.Descriptor(), std::move(name), plan.frame, plan.rate);
    return *gif_;
  }
  const std::vector<VideoChapter> chapters = VideoChapters(options.span, plan.rate, frameTicks);
  encoder_ = std::make_unique<FfmpegEncoder>(plan, output_.Descriptor(), options.output.string(), EncoderStallLimit(),
                                             ChapterMetadata(chapters, plan.rate));
  video_ = std::make_unique<VideoFrames>(plan, *encoder_);
  return *video_;
}

// The order of the members in the class matters here: Frames runs while recorder_ is initialised,
// uses output_ and fills encoder_ and video_, or gif_, so those must already be constructed.
// recorder_ is built last and destroyed first, before the sink and the progress bar it refers to.
Recording::Recording(const RecordOptions& options, machine::Tick frameTicks)
    : options_(options),
      output_(options.output, options.overwrite),
      progress_(options.span.from, options.span.to.value_or(EstimatedShowLength(frameTicks) + options.span.tail)),
      recorder_(options.rate.value_or(RateOf(options.format)), options.span, Frames(options, frameTicks), &progress_) {}

int Recording::Finish(int exitCode) {
  try {
    Complete(exitCode);
  } catch (...) {
    video_.reset();  // its workers stop before the encoder goes
    if (encoder_) encoder_->Abandon();
    gif_.reset();
    output_.Discard();
    throw;
  }
  return exitCode;
}

void Recording::Complete(int exitCode) {
  if (!recorder_.Complete()) {
    // An exit code of 0 is replaced, so a run cut short does not end as a success.
    throw Interrupted("the run stopped before the end of the recording (exit code " + std::to_string(exitCode) +
                          "): the partial video was removed",
                      exitCode != 0 ? exitCode : host::hostFailureExitCode);
  }
  if (recorder_.FramesWritten() == 0) {
    throw host::HostError("nothing to record: --from " + Seconds(options_.span.from) +
                             " is past the end of the show and its tail");
  }
  if (video_) {
    video_->Flush();
    encoder_->Finish();
  } else {
    gif_->Flush();
    // EINVAL is let through because fsync gives it for descriptors that cannot be synced, which is
    // no failed write.
    if (::fsync(output_.Descriptor()) != 0 && errno != EINVAL) {
      throw HostError("cannot write the recording '" + options_.output.string() + "': " + std::strerror(errno));
    }
  }
  output_.Commit();
  // Comes after Commit, so the bar does not show 100% for a recording that could not be published.
  progress_.Finish();
  // The one line a finished recording leaves: which file, how long a video, how large.
  std::error_code error;
  // Failure to read the size only leaves it out of the report: the recording is already published.
  const std::uintmax_t bytes = std::filesystem::file_size(options_.output, error);
  const FrameRate rate = options_.rate.value_or(RateOf(options_.format));
  // Multiplied before dividing, to keep whole-number precision: 300 frames at 30/1 give 300 ×
  // ticksPerSecond / 30, printed as 10.00 s.
  const machine::Tick length = static_cast<machine::Tick>(recorder_.FramesWritten()) * rate.denominator *
                               machine::ticksPerSecond / rate.numerator;
  std::optional<std::uintmax_t> size;
  if (!error) size = bytes;
  files::ReportWritten("recorded", options_.output,
                       Seconds(length) + ", " + std::to_string(recorder_.FramesWritten()) + " frames", size);
}

}  // namespace host
