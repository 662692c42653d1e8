// The window's options on the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/command_line/command_line.h"
#include "tests/support/command_line.h"
#include "host/host_error.h"

namespace {

using harness::Parse;

TEST(WindowOptions, DefaultsAreA43WindowThatWaitsAtTheEnd) {
  const host::ParseResult parsed = Parse({});
  // A refused command line leaves the options empty, so the test must stop here before they are
  // dereferenced.
  ASSERT_TRUE(parsed.options);
  const host::WindowSettings& window = parsed.options->window;
  EXPECT_EQ(window.aspect, host::PixelAspect::Monitor);
  EXPECT_FALSE(window.fullscreen);
  EXPECT_FALSE(window.exitAtEnd);
  EXPECT_EQ(window.screenshotDirectory, ".");
  EXPECT_FALSE(parsed.options->stats);
}

TEST(WindowOptions, EachSetsItsOwn) {
  // Only --aspect and --screenshot-dir take the argument after them as their value; the other
  // three stand alone. Each value here differs from its default, so an option that was parsed but
  // not stored would show.
  const host::ParseResult parsed =
      Parse({"--aspect", "square", "--fullscreen", "--exit-at-end", "--stats", "--screenshot-dir", "/tmp/shots"});
  ASSERT_TRUE(parsed.options);
  const host::WindowSettings& window = parsed.options->window;
  EXPECT_EQ(window.aspect, host::PixelAspect::Square);
  EXPECT_TRUE(window.fullscreen);
  EXPECT_TRUE(window.exitAtEnd);
  EXPECT_EQ(window.screenshotDirectory, "/tmp/shots");
  EXPECT_TRUE(parsed.options->stats);
  // 4:3 is also the default, so this shows that the word is accepted and gives the same aspect as
  // leaving the option out.
  EXPECT_EQ(Parse({"--aspect", "4:3"}).options->window.aspect, host::PixelAspect::Monitor);
}

TEST(WindowOptions, BadValuesAreUsageErrors) {
  // An empty value and a missing one are refused differently: --aspect followed by "" has a value,
  // quoted back as '', while --aspect as the last argument has none and gets the list of choices.
  harness::ExpectEachRefused({
      {{"--aspect", "16:9"}, "--aspect: '16:9' is neither 4:3 nor square"},
      {{"--aspect", ""}, "--aspect: '' is neither 4:3 nor square"},
      {{"--aspect"}, "option '--aspect' needs a value: 4:3 or square"},
      {{"--screenshot-dir", ""}, "--screenshot-dir: the directory name is empty"},
      {{"--window", "--headless"}, "--headless and --window do not go together: the show goes to one"},
  });
}

}  // namespace
