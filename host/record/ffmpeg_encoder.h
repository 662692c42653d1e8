// The ffmpeg child process that encodes a recording: raw frames on a pipe to its standard input,
// its standard error kept so that a failure can show its last lines.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "host/ending/abrupt_ending.h"
#include "host/record/frame_sink.h"
#include "host/posix/unique_fd.h"
#include "host/record/video_format.h"

namespace host {

// Started with posix_spawnp and an argument vector, never a shell, so no file name can change the
// command; in a process group of its own, so that a Ctrl-C at the terminal reaches only us and we
// decide what happens to the file. Expects a StopSignals to be installed: a stop signal ends a
// write that waits on the encoder, however long it has been waiting. An abrupt ending
// (host/ending/) kills it.
class FfmpegEncoder final : public ByteSink {
 public:
  // Starts ffmpeg writing the video `plan` describes into the open file `output`, which it
  // inherits and opens again as /dev/fd/N: that reopens the file itself, never a name in its
  // folder, so a name swapped meanwhile cannot redirect the video, and an .mp4 can still seek
  // back and read it again to put its index first. `shownName` names the file in messages. An
  // encoder that takes no byte of a frame for `stallLimit` is taken as hung: the write throws.
  // `chapterMetadata`, when not empty, is an ffmpeg metadata text whose chapters the video
  // carries: ffmpeg reads it from an in-memory file it inherits, which has no name to swap.
  FfmpegEncoder(const VideoPlan& plan, int output, std::string shownName,
                std::chrono::milliseconds stallLimit = defaultStallLimit, std::string_view chapterMetadata = {});

  // The descriptors ffmpeg has the output file and the chapters as, and opens them by.
  static constexpr int outputDescriptor = 3;
  static constexpr int chaptersDescriptor = 4;
  ~FfmpegEncoder() override { Abandon(); }
  FfmpegEncoder(const FfmpegEncoder&) = delete;
  FfmpegEncoder& operator=(const FfmpegEncoder&) = delete;

  static constexpr std::chrono::milliseconds defaultStallLimit{10'000};

  // A frame as large as the pipe or larger is spliced into it (its pages referenced, not copied),
  // and `bytes` must then stay as they are until the next WriteFrame or Finish returns.
  void WriteFrame(std::span<const uint8_t> bytes) override;

  // Ends the input and waits for ffmpeg to finish the file. Throws HostError when it failed.
  void Finish();

  // Kills an ffmpeg still running and reaps it: its output is not to be finished.
  void Abandon();

 private:
  // The pipe broke or ffmpeg ended badly: waits for it and throws with its last lines of output.
  [[noreturn]] void Failed();
  int Wait();  // reaps ffmpeg; returns the wait status
  std::string FailureMessage(int status) const;

  // Waits until the pipe takes more or a stop signal is caught; throws when it has taken nothing
  // since `since` for longer than the stall limit.
  void AwaitRoom(std::chrono::steady_clock::time_point since);

  pid_t pid_ = -1;
  ending::ChildToStop stopOnAbruptEnding_;
  std::chrono::milliseconds stallLimit_;
  int pipeCapacity_ = 0;  // bytes the pipe holds at most
  UniqueFd input_;   // the write end of ffmpeg's standard input
  UniqueFd errors_;  // an in-memory file that is ffmpeg's standard error
  std::string shownName_;
};

}  // namespace host
