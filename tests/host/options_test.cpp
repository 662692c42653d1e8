// The command line: --frames, and the player's --from, --loop and --display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/command_line/command_line.h"
#include "host/player/chapters.h"
#include "machine/clock.h"
#include "tests/support/command_line.h"
#include "host/host_error.h"

namespace {

using harness::Parse;

TEST(FramesOption, NamesTheCaptureDirectory) {
  const host::ParseResult parsed = Parse({"--frames", "/tmp/show"});
  // ASSERT rather than EXPECT, here and on the next line: a refused command line leaves no options
  // and an unset directory holds no path, so the test must stop before either is dereferenced.
  ASSERT_TRUE(parsed.options);
  ASSERT_TRUE(parsed.options->frames);
  EXPECT_EQ(*parsed.options->frames, "/tmp/show");
}

// Three command lines differ only in --force and --record, so the flag's effect on the frames
// shows both on its own and beside a recording.
TEST(FramesOption, ForceLetsTheFramesReplaceWhatIsThere) {
  const host::ParseResult forced = Parse({"--frames", "/tmp/show", "--force"});
  const host::ParseResult unforced = Parse({"--frames", "/tmp/show"});
  const host::ParseResult recording = Parse({"--frames", "/tmp/show", "--record", "a.mkv", "--force"});
  // All three must have parsed before any is read; one refusal ends the test here.
  ASSERT_TRUE(forced.options && unforced.options && recording.options);
  EXPECT_TRUE(forced.options->replaceFrames);
  EXPECT_FALSE(unforced.options->replaceFrames);
  EXPECT_TRUE(recording.options->replaceFrames);  // one --force for both
  EXPECT_TRUE(recording.options->record->overwrite);
}

// --headless is there only to give a valid command line without --frames; the directory then stays
// unset rather than becoming an empty path.
TEST(FramesOption, AbsentMeansNoCapture) {
  const host::ParseResult parsed = Parse({"--headless"});
  ASSERT_TRUE(parsed.options);
  EXPECT_FALSE(parsed.options->frames);
}

// Two refusals are kept apart: a value that is there but empty, as its own word or after the
// equals sign, gets the directory message, while no value at all, at the line's end or before
// another option, gets the one naming DIR.
TEST(FramesOption, AnEmptyOrMissingDirectoryIsAUsageError) {
  harness::ExpectEachRefused({
      {{"--frames", ""}, "--frames: the directory name is empty"},
      {{"--frames="}, "--frames: the directory name is empty"},
      {{"--frames=", "--force"}, "--frames: the directory name is empty"},  // never the next word
      {{"--frames"}, "option '--frames' needs a value: DIR"},
      {{"--frames", "--force"}, "option '--frames' needs a value: DIR"},
  });
}

}  // namespace

namespace {

using harness::Parse;

TEST(PlayerOptions, FromLoopAndDisplaySetThePlayer) {
  const host::ParseResult parsed = Parse({"--from", "12.5", "--loop", "--display", "1"});
  ASSERT_TRUE(parsed.options);
  // 12.5 seconds in ticks, as 25 halves: multiplying comes first because 25 / 2 alone is 12 in
  // integers and would lose the half second. The comparison is exact, so the fraction must survive
  // parsing.
  EXPECT_EQ(parsed.options->from, machine::ticksPerSecond * 25 / 2);
  EXPECT_TRUE(parsed.options->loop);
  // Monitors count from 0, so 1 is the second.
  EXPECT_EQ(parsed.options->window.display, 1);
  EXPECT_FALSE(parsed.options->record) << "--from without --record is the player's";

  // The same option lands elsewhere once --record is given: 2 seconds become the start of the
  // recording's span, and the player's own start stays unset.
  const host::ParseResult recorded = Parse({"--record", "a.mkv", "--from", "2"});
  ASSERT_TRUE(recorded.options);
  EXPECT_FALSE(recorded.options->from) << "with --record, --from is the recording's";
  EXPECT_EQ(recorded.options->record->span.from, 2 * machine::ticksPerSecond);
}

// A word such as -1 after an option is taken as its value and refused for what it says, not
// reported as a missing one. Chapter names are matched by case: 'Tunnel' is unknown, while
// 'tunnel' is recognised and refused only because --speed, as a number or max, goes with it.
TEST(PlayerOptions, BadValuesAndClashesAreUsageErrors) {
  harness::ExpectEachRefused({
      {{"--from", "-1"}, "--from: '-1' is neither a number of seconds from 0 to 86400 nor a chapter's name (--chapters lists them)"},
      {{"--from", "x"}, "--from: 'x' is neither a number of seconds from 0 to 86400 nor a chapter's name (--chapters lists them)"},
      {{"--from", ""}, "--from: '' is neither a number of seconds from 0 to 86400 nor a chapter's name (--chapters lists them)"},
      {{"--display", "-1"}, "--display: '-1' is not a monitor's number, 0 the first"},
      {{"--display", "one"}, "--display: 'one' is not a monitor's number, 0 the first"},
      {{"--display", ""}, "--display: '' is not a monitor's number, 0 the first"},
      {{"--loop", "--record", "a.mp4"}, "--loop runs the show again and again: it does not go with --record, --frames or --picture"},
      {{"--loop", "--frames", "/tmp/f"}, "--loop runs the show again and again: it does not go with --record, --frames or --picture"},
      {{"--from", "3", "--frames", "/tmp/f"}, "--from does not go with --frames, which writes every frame"},
      {{"--from", "Tunnel"}, "--from: 'Tunnel' is neither a number of seconds from 0 to 86400 nor a chapter's name (--chapters lists them)"},
      {{"--from", "tunnel", "--speed", "35"}, "--from: the chapters are placed at the default speed: with --speed, 'tunnel' is not where it is; give seconds"},
      {{"--record", "a.mkv", "--from", "tunnel", "--speed", "max"}, "--from: the chapters are placed at the default speed: with --speed, 'tunnel' is not where it is; give seconds"},
  });
}

// A chapter's name is the moment a start there shows its first refresh first, for the player and
// for a recording alike.
TEST(PlayerOptions, FromTakesAChaptersName) {
  // Goes through the chapters by index because ChapterFrom takes one; a chapter added to the list
  // is tested without a change here.
  const auto chapters = host::ShowChapters();
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    const std::string name(chapters[i].name);
    // Failures below carry the chapter's name; a failed ASSERT in the loop ends the whole test,
    // leaving later chapters untried.
    SCOPED_TRACE(name);
    const host::ParseResult played = Parse({"--from", name});
    ASSERT_TRUE(played.options);
    EXPECT_EQ(played.options->from, host::ChapterFrom(i));
    const host::ParseResult recorded = Parse({"--record", "a.mkv", "--from", name});
    ASSERT_TRUE(recorded.options) << recorded.message;
    // Checked against the same ChapterFrom value as the player's start, so the two cannot drift
    // apart.
    EXPECT_EQ(recorded.options->record->span.from, host::ChapterFrom(i));
  }
  // Accepting names must not change how numbers read: 7 is still seven seconds, not a chapter's
  // position in the list.
  const host::ParseResult secondsStill = Parse({"--from", "7"});
  ASSERT_TRUE(secondsStill.options);
  EXPECT_EQ(secondsStill.options->from, 7 * machine::ticksPerSecond);
}

}  // namespace
