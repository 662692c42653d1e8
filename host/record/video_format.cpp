// The three video formats and their ffmpeg arguments.
#include "host/record/video_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <numeric>
#include <stdexcept>

#include "machine/clock.h"

namespace host {

namespace {

// mp4 plays everywhere: H.264 at 1600 × 1200, each graphics pixel exactly 5 × 6, the text
// screen's columns alternately 3 and 2 wide and its rows 3 tall (each character cell 20 × 48).
// mkv is the lossless archive at 640 × 400, the text screen's own size (graphics pixels doubled,
// 5:6 sample aspect ratio). gif is for web pages, and a whole show has to stay small: its size
// goes with the number of frames (the points move all over every one), and a frame every three
// and a half refreshes, 20.02 a second, is the most that keeps a whole show under 8 MB; delays of
// 5 hundredths (and now and then 4), which browsers keep, give it its true speed.
constexpr std::array<VideoFormat, 3> formats = {{
    {Container::Mp4, ".mp4", {1600, 1200}, {1, 1}, true, ""},
    {Container::Mkv, ".mkv", {640, 400}, {1, 1}, false, ".mkv is the exact archive, 640x400 at one frame per refresh"},
    {Container::Gif, ".gif", {640, 480}, {7, 2}, false, ".gif is drawn by nearest neighbour at its own size, 640x480"},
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

// Where the 4:3 picture goes in a frame: the largest that fits, centred, its sides and offsets
// even so that 4:2:0 chroma never straddles its edge.
Rect PlacePicture(FrameSize frame) {
  const Rect fitted = FitPicture(Size{frame.width, frame.height}, Size{4, 3}, PixelAspect::Monitor);
  const int width = std::max(2, fitted.width / 2 * 2), height = std::max(2, fitted.height / 2 * 2);
  return Rect{(frame.width - width) / 4 * 2, (frame.height - height) / 4 * 2, width, height};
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
  const uint64_t numerator = machine::refreshRateNumerator * static_cast<uint64_t>(format.step.frames);
  const uint64_t denominator = machine::refreshRateDenominator * static_cast<uint64_t>(format.step.refreshes);
  const uint64_t common = std::gcd(numerator, denominator);
  return FrameRate{numerator / common, denominator / common};
}

std::size_t VideoPlan::PipeFrameBytes() const {
  const FrameSize size = PipeFrame();
  const auto pixels = static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height);
  return DrawnHere() ? pixels * 3 / 2 : pixels * 3;
}

VideoPlan PlanVideo(const VideoFormat& format, FrameSize frame, Scale scale, std::optional<FrameRate> rate) {
  const Scale drawn = format.sizeCanChange ? scale : Scale::nearest;
  const bool monitorFrame = format.container != Container::Mp4;  // whole, at the sample aspect ratio of 4:3
  const Rect picture = monitorFrame ? Rect{0, 0, frame.width, frame.height} : PlacePicture(frame);
  return VideoPlan{format, frame, picture, drawn, rate.value_or(RateOf(format))};
}

bool FitsH264(FrameSize size) {
  constexpr long mostMacroblocks = 139'264;
  return long{(size.width + 15) / 16} * long{(size.height + 15) / 16} <= mostMacroblocks;
}

// x264 gives the look-ahead a sixth of its threads (a few), and at 4K those few are what the frame
// threads wait for; a thread every 180 rows kept about 12 of 15 cores busy (a sixth of 22 kept 9½)
// and its slices stay tall enough for the frame-type decisions, whose files came out no larger.
unsigned LookaheadThreads(FrameSize frame, unsigned cores) {
  constexpr int rowsAThread = 180;
  const unsigned byRows = frame.height > 0 ? static_cast<unsigned>(frame.height / rowsAThread) : 0;
  return std::clamp(byRows, 1u, std::max(cores, 1u));
}

std::vector<std::string> EncoderArguments(const VideoPlan& plan, const std::string& output,
                                          const std::optional<std::string>& chapters, unsigned cores) {
  const FrameSize pipe = plan.PipeFrame();
  std::vector<std::string> arguments = {
      "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error",
      "-f", "rawvideo", "-pix_fmt", plan.DrawnHere() ? "yuv420p" : "rgb24",
      "-video_size", SizeText(pipe),
      "-framerate", RateText(plan.rate),
      "-i", "pipe:0",
  };
  auto add = [&arguments](std::initializer_list<std::string> more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
  };
  // The second input has no streams: the video is the first's, the chapters the second's.
  if (chapters) add({"-f", "ffmetadata", "-i", *chapters, "-map", "0:v", "-map_chapters", "1"});
  const FrameSize frame = plan.frame;
  const Rect& picture = plan.picture;
  switch (plan.format.container) {
    case Container::Mp4: {
      std::string filters = "setsar=1";
      if (!plan.DrawnHere()) {
        // Scaled and converted to BT.709 YUV in one pass, then centred on black.
        filters = ScaleTo(FrameSize{picture.width, picture.height}) + ":out_color_matrix=bt709:out_range=tv";
        if (FrameSize{picture.width, picture.height} != frame) {
          filters += ",pad=" + std::to_string(frame.width) + ":" + std::to_string(frame.height) + ":" +
                     std::to_string(picture.x) + ":" + std::to_string(picture.y) + ":black";
        }
        filters += ",format=yuv420p,setsar=1";
      }
      // The tags say which matrix made the YUV, here or in ffmpeg.
      add({"-vf", filters, "-c:v", "libx264", "-preset", "superfast", "-crf", "18",
           "-x264-params", "lookahead-threads=" + std::to_string(LookaheadThreads(frame, cores)),
           "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv",
           "-movflags", "+faststart", "-f", "mp4"});
      break;
    }
    case Container::Mkv:
      add({"-vf", ScaleTo(frame) + ",setsar=" + MonitorAspect(frame), "-c:v", "ffv1", "-level", "3", "-slices", "16",
           "-slicecrc", "1", "-f", "matroska"});
      break;
    case Container::Gif:
      throw std::logic_error("a GIF is written by the GIF writer, not ffmpeg");
  }
  arguments.push_back("-y");
  arguments.push_back(output);
  return arguments;
}

}  // namespace host
