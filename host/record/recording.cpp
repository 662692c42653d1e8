// A recording from start to finish: the parts in the order they must come up and go down.
#include "host/record/recording.h"

#include <cstdio>
#include <string>

#include "show/show_facts.h"

namespace host {

namespace {

std::string Seconds(machine::Tick ticks) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(ticks) / machine::ticksPerSecond);
  return text;
}

}  // namespace

machine::Tick EstimatedShowLength(machine::Tick frameTicks) {
  return show::screenWrites * frameTicks + show::pausesBeforeFadeMs * machine::ticksPerMillisecond +
         show::fadeSteps * machine::ticksPerRefresh;
}

Recording::Recording(const RecordOptions& options, machine::Tick frameTicks)
    : options_(options),
      output_(options.output, options.overwrite),
      encoder_(options.format, options.size, output_.Temporary(), options.output.string()),
      progress_(options.span.from, options.span.to.value_or(EstimatedShowLength(frameTicks) + options.span.tail)),
      recorder_(options.format.refreshesPerFrame, options.span, encoder_, &progress_) {}

int Recording::Finish(int exitCode) {
  try {
    Complete(exitCode);
  } catch (...) {
    encoder_.Abandon();
    output_.Discard();
    throw;
  }
  return exitCode;
}

void Recording::Complete(int exitCode) {
  if (!recorder_.Complete()) {
    throw Interrupted("the run stopped before the end of the recording (exit code " + std::to_string(exitCode) +
                          "): the partial video was removed",
                      exitCode != 0 ? exitCode : host::hostFailureExitCode);
  }
  if (recorder_.FramesWritten() == 0) {
    throw host::HostError("nothing to record: --from " + Seconds(options_.span.from) +
                             " is past the end of the show and its tail");
  }
  encoder_.Finish();
  output_.Commit();
  progress_.Finish();
}

}  // namespace host
