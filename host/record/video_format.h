// The video formats a recording is written in, chosen by the output file's extension, and the
// ffmpeg command that writes each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

struct FrameSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// What ffmpeg receives on its pipe, whatever the format: the monitor picture at the text screen's
// size, the graphics pixels doubled 2 × 2. ffmpeg's nearest-neighbour scaler takes it on to the
// video's size in the same pass as its colour conversion, which costs far less than converting
// frames sent at full size (and sends a ninth of the bytes for 1600 × 1200).
inline constexpr FrameSize pipeFrameSize{640, 400};

enum class Container { Mp4, Mkv, Gif };

struct VideoFormat {
  Container container;
  std::string_view extension;  // lower case, with the dot
  FrameSize defaultSize;       // the video's frame size unless --record-size says otherwise
  int refreshesPerFrame;       // 1: every display refresh; 2: every second one
  bool sizeCanChange;          // whether --record-size applies
};

// The format for a file name's extension (case does not matter), or none.
std::optional<VideoFormat> FormatForPath(const std::filesystem::path& path);

// ".mp4, .mkv, .gif", for messages.
std::string SupportedExtensions();

// Frames per second as an exact fraction: the display refresh rate over refreshesPerFrame.
struct FrameRate {
  uint64_t numerator;
  uint64_t denominator;
};
FrameRate RateOf(const VideoFormat& format);

// The arguments after "ffmpeg": raw RGB frames of pipeFrameSize on standard input, the video at
// `size` into `output`, in the muxer the format names (so the file name's own extension does
// not matter).
std::vector<std::string> EncoderArguments(const VideoFormat& format, FrameSize size,
                                          const std::filesystem::path& output);

}  // namespace host
