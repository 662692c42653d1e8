// tarvolink --picture FILE as a user runs it: one moment at the size asked, in the scale asked, with
// no window; the stream and, after the end, the final text screen.
#include <gtest/gtest.h>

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

Decoded Decode(const std::filesystem::path& png) {
  const child::Result probed = child::Run("/usr/bin/ffprobe", {"-v", "error", "-show_entries", "stream=width,height",
                                                               "-of", "csv=p=0:s=x", png.string()});
  const child::Result gray =
      child::Run("/usr/bin/ffmpeg", {"-v", "error", "-i", png.string(), "-f", "rawvideo", "-pix_fmt", "gray", "pipe:1"});
  Decoded decoded{probed.standardOutput.substr(0, probed.standardOutput.find('\n')), 0};
  for (const char level : gray.standardOutput) decoded.meanLuma += static_cast<uint8_t>(level);
  if (!gray.standardOutput.empty()) decoded.meanLuma /= static_cast<double>(gray.standardOutput.size());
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
