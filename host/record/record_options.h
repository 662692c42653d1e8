// What the command line asks of a recording.
#pragma once

#include <filesystem>
#include <optional>

#include "host/picture/scaler.h"

#include "host/record/recorder.h"
#include "host/record/video_format.h"

namespace host {

struct RecordOptions {
  std::filesystem::path output;
  VideoFormat format;  // from the output's extension
  FrameSize size;      // the format's default, or --record-size
  RecordingSpan span;  // --from, --to, --tail
  bool overwrite = false;  // --force
  Scale scale = Scale::nearest;  // --scale (.mp4 only; the others are nearest)
  std::optional<FrameRate> rate;    // --record-rate; else the format's own
};

}  // namespace host
