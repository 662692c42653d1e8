// The video formats a recording is written in, chosen by the output file's extension, and the
// ffmpeg command that writes each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/picture/picture_placement.h"
#include "host/picture/scaler.h"

namespace host {

struct FrameSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// What ffmpeg receives on its pipe for nearest neighbour: the monitor picture at the text screen's
// size, the graphics pixels doubled 2 × 2. ffmpeg's nearest-neighbour scaler takes it on to the
// video's size in the same pass as its colour conversion, which costs far less than converting
// frames sent at full size (and sends a ninth of the bytes for 1600 × 1200). The other scales
// are drawn here at the video's size and sent as the encoder's own YUV 4:2:0.
inline constexpr FrameSize pipeFrameSize{640, 400};

enum class Container { Mp4, Mkv, Gif };

// Frames are taken `frames` every `refreshes` display refreshes: 1 and 1 every refresh, 2 and 7
// every three and a half (the newest refresh at each frame's moment, 3 and 4 apart in turn).
struct FrameStep {
  int refreshes = 1;
  int frames = 1;
  friend bool operator==(const FrameStep&, const FrameStep&) = default;
};

struct VideoFormat {
  Container container;
  std::string_view extension;  // lower case, with the dot
  FrameSize defaultSize;       // the video's frame size unless --record-size says otherwise
  FrameStep step;              // how many display refreshes a frame stands for
  bool sizeCanChange;          // whether --record-size, --record-rate and --scale apply
  std::string_view why;        // why they do not, for messages
};

// The format for a file name's extension (case does not matter), or none.
std::optional<VideoFormat> FormatForPath(const std::filesystem::path& path);

// ".mp4, .mkv, .gif", for messages.
std::string SupportedExtensions();

// Frames per second as an exact fraction: the display refresh rate over the format's step.
struct FrameRate {
  uint64_t numerator;
  uint64_t denominator;
};
FrameRate RateOf(const VideoFormat& format);

// How a recording's frames are made: what crosses the pipe and what ffmpeg makes of it.
struct VideoPlan {
  VideoFormat format;
  FrameSize frame;  // the video's frame size
  Rect picture;     // the 4:3 picture in it, even-aligned, centred on black where the frame is not 4:3
  Scale scale;    // nearest: RGB at pipeFrameSize, scaled by ffmpeg; others: YUV drawn here at `frame`
  FrameRate rate;   // frames a second

  bool DrawnHere() const { return scale != Scale::nearest; }
  FrameSize PipeFrame() const { return DrawnHere() ? frame : pipeFrameSize; }
  std::size_t PipeFrameBytes() const;  // RGB: 3 bytes a pixel; YUV 4:2:0: 1.5
};

// The plan for `format` at `frame` in `scale` (nearest for the formats whose size cannot change)
// and `rate` (the format's own when none).
VideoPlan PlanVideo(const VideoFormat& format, FrameSize frame, Scale scale, std::optional<FrameRate> rate);

// The arguments after "ffmpeg": the plan's raw frames on standard input, the video into `output`,
// in the muxer the format names (so the file name's own extension does not matter); with
// `chapters`, the chapters of the ffmpeg metadata file it names; `cores`, the processors the
// encoder may use.
std::vector<std::string> EncoderArguments(const VideoPlan& plan, const std::string& output,
                                          const std::optional<std::string>& chapters, unsigned cores);

// The threads x264 splits each frame's look-ahead among at `frame` on `cores`.
unsigned LookaheadThreads(FrameSize frame, unsigned cores);

// The largest frame H.264 encodes (level 6.2: 139,264 macroblocks of 16 × 16, e.g. 8192 × 4320).
bool FitsH264(FrameSize size);

}  // namespace host
