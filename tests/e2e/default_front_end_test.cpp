// The front end a run takes with no display and no terminal, and --terminal where there is none
// or where the locale is not UTF-8.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/child_process.h"
#include "tests/support/temporary_directory.h"

namespace {

// Starts the program where it can open no window, or no usable terminal, and checks which way it
// falls back or refuses. These settings empty both display variables in the child, so a desktop on
// the test machine cannot change the outcome. A fallback exits with 0 and explains itself on
// standard error; a front end that was demanded and cannot be had exits with 3. Counting newlines
// holds each explanation to its number of lines.
const std::vector<std::string> noDisplay = {"DISPLAY=", "WAYLAND_DISPLAY="};

TEST(DefaultFrontEnd, WithoutDisplayOrTerminalRunsHeadlessAndSaysSoInOneLine) {
  const child::Result result = child::Run(INTRO_BINARY, {"--speed", "max"}, noDisplay);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardOutput, "");
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1) << result.standardError;
  EXPECT_NE(result.standardError.find("nothing is shown"), std::string::npos) << result.standardError;
  EXPECT_NE(result.standardError.find("--record"), std::string::npos);
  EXPECT_NE(result.standardError.find("--frames"), std::string::npos);
}

TEST(DefaultFrontEnd, ForcedHeadlessSaysNothing) {
  // The same outcome as the fallback above, but asked for, so there is nothing to explain.
  const child::Result result = child::Run(INTRO_BINARY, {"--headless", "--speed", "max"}, noDisplay);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.standardError, "");
}

TEST(DefaultFrontEnd, ForcedTerminalWithoutOneIsAHostFailure) {
  const child::Result result = child::Run(INTRO_BINARY, {"--terminal"});
  // Not 2: the option is well formed, it is the surroundings that cannot serve it.
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_NE(result.standardError.find("terminal"), std::string::npos) << result.standardError;
  EXPECT_EQ(result.standardOutput, "");
}

TEST(DefaultFrontEnd, OptionsOfTheWindowItDidNotOpenAreNamedInOneNote) {
  const child::Result result = child::Run(INTRO_BINARY, {"--speed", "max", "--aspect", "square", "--stats"}, noDisplay);
  EXPECT_EQ(result.exitCode, 0);
  // One line is the usual note that nothing is shown, the other names both unused options
  // together. --speed is not named, as it counts without a window too.
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 2) << result.standardError;
  EXPECT_NE(result.standardError.find("nothing is shown, so --aspect, --stats go unused\n"), std::string::npos)
      << result.standardError;
}

// A locale of another character set, made for the test (the C locale's rules in ISO-8859-1).
TEST(DefaultFrontEnd, TheTerminalInALocaleThatIsNotUtf8IsRefusedInOneLine) {
  const scratch::TemporaryDirectory locales;
  const std::filesystem::path latin1 = locales.Path() / "xx_XX.ISO-8859-1";
  // The exit code is ignored on purpose: localedef can report failure for mere warnings and still
  // write the locale, so the check for its folder decides.
  child::Run("/usr/bin/localedef", {"-i", "POSIX", "-f", "ISO-8859-1", latin1.string()});
  ASSERT_TRUE(std::filesystem::exists(latin1)) << "localedef made no locale (Debian's locales package)";
  // LOCPATH makes glibc look for locales in this folder, and LC_ALL overrides LANG and the other
  // LC_ variables, so the tester's own UTF-8 setting does not get through.
  const child::Result result =
      child::Run(INTRO_BINARY, {"--terminal"}, {"LOCPATH=" + locales.Path().string(), "LC_ALL=xx_XX.ISO-8859-1"});
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_EQ(std::count(result.standardError.begin(), result.standardError.end(), '\n'), 1) << result.standardError;
  // Code 3 would also come from a missing terminal; naming both character sets proves that the
  // locale was the reason.
  EXPECT_NE(result.standardError.find("UTF-8"), std::string::npos) << result.standardError;
  EXPECT_NE(result.standardError.find("ISO-8859-1"), std::string::npos) << result.standardError;
  EXPECT_EQ(result.standardOutput, "");
}

}  // namespace
