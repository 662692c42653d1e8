// The three video formats and their ffmpeg arguments.
#include "host/record/video_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <numeric>

#include "machine/clock.h"

namespace host {

namespace {

// mp4 plays everywhere: H.264 at 1600 × 1200, each graphics pixel exactly 5 × 6, the text
// screen's columns alternately 3 and 2 wide and its rows 3 tall (each character cell 20 × 48).
// mkv is the lossless archive at 640 × 400, the text screen's own size (graphics pixels doubled,
// 5:6 sample aspect ratio). gif is for web pages: browsers keep delays of 2 and 3 hundredths, so
// at half the refresh rate it plays at its true speed.
constexpr std::array<VideoFormat, 3> formats = {{
    {Container::Mp4, ".mp4", {1600, 1200}, 1, true},
    {Container::Mkv, ".mkv", {640, 400}, 1, false},
    {Container::Gif, ".gif", {640, 480}, 2, false},
}};

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string SizeText(FrameSize size) { return std::to_string(size.width) + "x" + std::to_string(size.height); }

// Nearest neighbour, so that no pixel blurs into the next.
std::string ScaleTo(FrameSize size) {
  return "scale=" + std::to_string(size.width) + ":" + std::to_string(size.height) + ":flags=neighbor";
}

std::string RateText(const FrameRate& rate) {
  return std::to_string(rate.numerator) + "/" + std::to_string(rate.denominator);
}

// The sample aspect ratio that shows `size` at 4:3, as a VGA monitor shows both of its pictures.
std::string MonitorAspect(FrameSize size) {
  const long width = 4L * size.height, height = 3L * size.width;
  const long common = std::gcd(width, height);
  return std::to_string(width / common) + "/" + std::to_string(height / common);
}

}  // namespace

std::optional<VideoFormat> FormatForPath(const std::filesystem::path& path) {
  const std::string extension = Lower(path.extension().string());
  for (const VideoFormat& format : formats) {
    if (extension == format.extension) return format;
  }
  return std::nullopt;
}

std::string SupportedExtensions() {
  std::string list;
  for (const VideoFormat& format : formats) {
    if (!list.empty()) list += ", ";
    list += format.extension;
  }
  return list;
}

FrameRate RateOf(const VideoFormat& format) {
  const uint64_t numerator = machine::refreshRateNumerator;
  const uint64_t denominator = machine::refreshRateDenominator * static_cast<uint64_t>(format.refreshesPerFrame);
  const uint64_t common = std::gcd(numerator, denominator);
  return FrameRate{numerator / common, denominator / common};
}

std::vector<std::string> EncoderArguments(const VideoFormat& format, FrameSize size,
                                          const std::filesystem::path& output) {
  std::vector<std::string> arguments = {
      "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error",
      "-f", "rawvideo", "-pix_fmt", "rgb24",
      "-video_size", SizeText(pipeFrameSize),
      "-framerate", RateText(RateOf(format)),
      "-i", "pipe:0",
  };
  auto add = [&arguments](std::initializer_list<std::string> more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
  };
  switch (format.container) {
    case Container::Mp4:
      // Scaled and converted to BT.709 YUV in one pass; the tags say which matrix was used.
      add({"-vf", ScaleTo(size) + ":out_color_matrix=bt709:out_range=tv,format=yuv420p,setsar=" + MonitorAspect(size),
           "-c:v", "libx264", "-preset", "superfast", "-crf", "18",
           "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
           "-movflags", "+faststart", "-f", "mp4"});
      break;
    case Container::Mkv:
      add({"-vf", ScaleTo(size) + ",setsar=" + MonitorAspect(size), "-c:v", "ffv1", "-level", "3", "-slices", "16", "-slicecrc", "1",
           "-f", "matroska"});
      break;
    case Container::Gif:
      // One palette per frame from that frame's own colours (never more than 256: the DAC has
      // 256 entries, the text screen 16 colours), so no colour is approximated and none dithered.
      add({"-filter_complex",
           "[0:v]" + ScaleTo(size) + ",split[frames][counted];"
           "[counted]palettegen=max_colors=256:reserve_transparent=0:stats_mode=single[palettes];"
           "[frames][palettes]paletteuse=dither=none:new=1",
           "-loop", "0", "-f", "gif"});
      break;
  }
  arguments.push_back("-y");
  arguments.push_back(output.string());
  return arguments;
}

}  // namespace host
