// tarvolink --picture FILE as a user runs it: one moment at the size asked, in the scale asked, with
// no window; the stream and, after the end, the final text screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"

namespace {

// The PNG's size and its mean luma, as ffmpeg decodes it.
struct Decoded {
  std::string size;
  double meanLuma = 0;
};

// The gray levels of the PNG's pixels, rows from the top.
std::string GrayPixels(const std::filesystem::path& png) {
  return child::Run("/usr/bin/ffmpeg", {"-v", "error", "-i", png.string(), "-f", "rawvideo", "-pix_fmt", "gray", "pipe:1"})
      .standardOutput;
}

// A size in kilobytes or megabytes, as the closing line gives it.
std::string SizeText(std::uintmax_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, bytes < 1'000'000 ? "%.1f kB" : "%.1f MB",
                static_cast<double>(bytes) / (bytes < 1'000'000 ? 1e3 : 1e6));
  return text;
}

Decoded Decode(const std::filesystem::path& png) {
  const child::Result probed = child::Run("/usr/bin/ffprobe", {"-v", "error", "-show_entries", "stream=width,height",
                                                               "-of", "csv=p=0:s=x", png.string()});
  const std::string gray = GrayPixels(png);
  Decoded decoded{probed.standardOutput.substr(0, probed.standardOutput.find('\n')), 0};
  for (const char level : gray) decoded.meanLuma += static_cast<uint8_t>(level);
  if (!gray.empty()) decoded.meanLuma /= static_cast<double>(gray.size());
  return decoded;
}

TEST(PictureCapture, DrawsTheMomentAtTheSizeAndScaleAskedAndEndsThere) {
  scratch::TemporaryDirectory directory;
  struct Case {
    const char* at;
    const char* size;
    const char* scale;
  };
  double stream = 0;
  for (const Case& c : {Case{"14.3", "960x720", "crt"}, Case{"14.3", "1000x750", "nearest"}, Case{"70", "640x480", "sharp"}}) {
    const std::filesystem::path png = directory.Path() / (std::string("at-") + c.at + "-" + c.scale + ".png");
    const child::Result run =
        child::Run(INTRO_BINARY, {"--time", "12:00:00.00", "--picture", png.string(), "--at", c.at, "--picture-size",
                                  c.size, "--scale", c.scale});
    ASSERT_EQ(run.exitCode, 0) << run.standardError;
    const Decoded decoded = Decode(png);
    EXPECT_EQ(decoded.size, c.size) << c.scale;
    EXPECT_GT(decoded.meanLuma, 0.5) << "lit points or the credit line at " << c.at;
    if (std::string(c.scale) == "nearest") stream = decoded.meanLuma;
  }
  EXPECT_GT(stream, 1.0) << "the tunnel, a thousand points";
}

// At a 16:9 size (by its name) the picture keeps 4:3: black bars left and right, the lit helix
// between them; the one line on standard error names the file, its size and its bytes.
TEST(PictureCapture, KeepsTheMonitorsShapeOnBlackAndSaysWhatItWrote) {
  scratch::TemporaryDirectory directory;
  const std::filesystem::path png = directory.Path() / "wide.png";
  const child::Result run = child::Run(INTRO_BINARY, {"--time", "12:00:00.00", "--picture", png.string(), "--at",
                                                      "60.5", "--picture-size", "1080p", "--scale", "nearest"});
  ASSERT_EQ(run.exitCode, 0) << run.standardError;
  EXPECT_EQ(run.standardOutput, "");
  EXPECT_EQ(run.standardError, "tarvolink: wrote " + png.string() + ": 1920x1080, " +
                                   SizeText(std::filesystem::file_size(png)) + "\n");
  ASSERT_EQ(Decode(png).size, "1920x1080");
  const std::string gray = GrayPixels(png);
  ASSERT_EQ(gray.size(), std::size_t{1920 * 1080});
  int litInBars = 0, litInPicture = 0;
  for (std::size_t pixel = 0; pixel < gray.size(); ++pixel) {
    const std::size_t x = pixel % 1920;
    const bool inBar = x < 240 || x >= 1680;  // the 1440 x 1080 picture, centred
    if (gray[pixel] != 0) ++(inBar ? litInBars : litInPicture);
  }
  EXPECT_EQ(litInBars, 0);
  EXPECT_GT(litInPicture, 10'000) << "the helix, drawn across the picture";
}

TEST(PictureCapture, ReplacesAFileThereOnlyWithForce) {
  scratch::TemporaryDirectory directory;
  const std::filesystem::path png = directory.Path() / "moment.png";
  std::ofstream(png) << "the user's own file";
  const std::vector<std::string> arguments{"--time", "12:00:00.00", "--picture", png.string(), "--at", "1"};
  const child::Result refused = child::Run(INTRO_BINARY, arguments);
  EXPECT_EQ(refused.exitCode, 3);
  EXPECT_NE(refused.standardError.find("already exists (pass --force to replace it)"), std::string::npos)
      << refused.standardError;
  std::ifstream kept(png);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own file");
  EXPECT_EQ(scratch::SortedNames(directory.Path()), std::vector<std::string>{"moment.png"}) << "nothing half-written";

  std::vector<std::string> forced = arguments;
  forced.push_back("--force");
  const child::Result replaced = child::Run(INTRO_BINARY, forced);
  ASSERT_EQ(replaced.exitCode, 0) << replaced.standardError;
  EXPECT_EQ(Decode(png).size, "1600x1200");
}

}  // namespace
