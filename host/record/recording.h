// A recording as main runs it: the output file, the encoder (ffmpeg and the frames drawn for it,
// or the GIF writer), the stop signals, the progress bar and the front end that feeds them,
// finished or removed as the run ends.
#pragma once

#include <memory>

#include "host/record/ffmpeg_encoder.h"
#include "host/record/gif_frames.h"
#include "host/posix/unique_fd.h"
#include "host/record/video_frames.h"
#include "host/record/output_file.h"
#include "host/record/progress_bar.h"
#include "host/record/record_options.h"
#include "host/record/recorder.h"
#include "host/record/stop_signals.h"
#include "machine/clock.h"

namespace host {

// The show's length in virtual time for a processor frame time, for the progress bar only: a frame
// for each screen write, the pauses before the fade, and one refresh for each fade step.
machine::Tick EstimatedShowLength(machine::Tick frameTicks);

class Recording {
 public:
  // Checks the output and starts the encoder before the show runs. Throws HostError.
  Recording(const RecordOptions& options, machine::Tick frameTicks);

  machine::FrontEnd& FrontEnd() { return recorder_; }

  // After the machine's run, with its exit code: completes the file and returns the exit code.
  // A run that ended before the recording's end (a closed window) leaves no file and throws
  // Interrupted; a span that holds no frame throws HostError. Whatever it throws, the partial
  // file is gone by then.
  int Finish(int exitCode);

 private:
  void Complete(int exitCode);
  // Starts the encoder the format needs, with the chapters of the default speed (`frameTicks`).
  FrameSink& Frames(const RecordOptions& options, machine::Tick frameTicks);

  RecordOptions options_;
  StopSignals signals_;
  OutputFile output_;
  std::unique_ptr<FfmpegEncoder> encoder_;  // .mp4 and .mkv
  std::unique_ptr<VideoFrames> video_;      // their frames
  std::unique_ptr<GifFrames> gif_;
  ProgressBar progress_;
  Recorder recorder_;
};

}  // namespace host
