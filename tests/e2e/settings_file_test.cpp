// The settings file as a user keeps one: $XDG_CONFIG_HOME/tarvolink/tarvolink.conf, whose settings
// take effect, under a command line that overrides them; a bad line stops the run before anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"

namespace {

// Runs the built program with a temporary configuration directory and checks its PNG bytes, or its
// exit code and error text. SetUp writes a valid settings file before each test, and Picture
// renders one fixed moment so that runs can be compared byte for byte. The bad-line test
// overwrites that file before its own run.
class SettingsFileRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(directory_.Path() / "tarvolink");
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // program starts.
    std::ofstream(directory_.Path() / "tarvolink" / "tarvolink.conf") << "# the user's settings\nscale = crt\n";
  }
  // A picture of the stream, in the scale the file and `arguments` come to.
  std::string Picture(const std::string& name, std::vector<std::string> arguments) {
    const std::filesystem::path png = directory_.Path() / name;
    arguments.insert(arguments.end(), {"--time", "12:00:00.00", "--picture", png.string(), "--at", "14.3", "--picture-size", "480x360"});
    const child::Result run = child::Run(INTRO_BINARY, arguments, {"XDG_CONFIG_HOME=" + directory_.Path().string()});
    // ASSERT_EQ would not compile here, since it returns no value from a function that returns a
    // string.
    EXPECT_EQ(run.exitCode, 0) << name << ": " << run.standardError;
    return scratch::ReadWholeFile(png);
  }
  scratch::TemporaryDirectory directory_;
};

TEST_F(SettingsFileRun, ItsSettingTakesEffectAndTheCommandLineOverridesIt) {
  const std::string fromFile = Picture("file.png", {});
  EXPECT_EQ(fromFile, Picture("crt.png", {"--no-config", "--scale", "crt"})) << "the file's scale = crt";
  const std::string overridden = Picture("overridden.png", {"--scale", "sharp"});
  // Holds only while sharp is the default scale.
  EXPECT_EQ(overridden, Picture("default.png", {"--no-config"})) << "--scale sharp over the file's crt";
  // Without this, a scale that changed nothing would pass both comparisons above.
  EXPECT_NE(fromFile, overridden);
}

TEST_F(SettingsFileRun, ABadLineIsOneMessageAndNothingRuns) {
  const std::filesystem::path file = directory_.Path() / "tarvolink" / "tarvolink.conf";
  std::ofstream(file) << "# the user's settings\nfullscreen = true\nscale = blurry\n";
  const std::filesystem::path png = directory_.Path() / "never.png";
  const child::Result run = child::Run(INTRO_BINARY, {"--picture", png.string()}, {"XDG_CONFIG_HOME=" + directory_.Path().string()});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.standardError, "tarvolink: " + file.string() +
                                   ":3: scale: 'blurry' is none of nearest, sharp or crt\nTry 'tarvolink --help' for more "
                                   "information.\n");
  EXPECT_FALSE(std::filesystem::exists(png));
}

}  // namespace
