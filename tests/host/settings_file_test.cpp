// The settings file under the command line: what a file's lines set, what the command line
// overrides, and each bad line as one message naming the file, the line and the option.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/command_line/command_line.h"
#include "host/command_line/settings_file.h"
#include "host/host_error.h"
#include "tests/support/temporary_directory.h"

namespace {

// The file's text at the default place, then the command line over it.
class SettingsFile : public ::testing::Test {
 protected:
  // Each call truncates the file and writes it anew, so one test can run a whole table of texts.
  // Binary mode keeps a "\r\n" or an absent final newline exactly as the case gives it. The stream
  // is a temporary that closes at the end of its statement, so the text is on disk before
  // ReadCommandLine opens the file.
  host::ParseResult Parse(std::string_view text, const std::vector<std::string>& arguments) {
    std::ofstream(file_, std::ios::binary) << text;
    // The views borrow the characters of the caller's strings, which must stay alive until
    // ReadCommandLine returns.
    const std::vector<std::string_view> words(arguments.begin(), arguments.end());
    return host::ReadCommandLine(words, file_);
  }
  // "FILE" in an expected message is the file's name.
  std::string Named(std::string message) const {
    // Each search starts again from the front, so the loop ends only when the path put in doesn't
    // contain the placeholder itself. FILE goes first, and the DIR pass then also looks through
    // the path just inserted. "DIR/missing.conf" becomes that name inside the scratch directory.
    for (std::size_t at; (at = message.find("FILE")) != std::string::npos;) message.replace(at, 4, file_.string());
    for (std::size_t at; (at = message.find("DIR")) != std::string::npos;) message.replace(at, 3, scratch_.Path().string());
    return message;
  }
  // The tables run inside loops, where a failed check reports the same source line for every row,
  // so this text is what tells one row from another.
  std::string Shown(std::string_view text, const std::vector<std::string>& arguments) const {
    std::string shown = "file \"" + std::string(text) + "\", command line:";
    for (const std::string& argument : arguments) shown += " " + argument;
    return shown;
  }

  // Must stay declared before file_: members are initialised in order of declaration, and file_'s
  // initialiser calls scratch_.Path().
  scratch::TemporaryDirectory scratch_;
  std::filesystem::path file_ = scratch_.Path() / "tarvolink.conf";
};

// Each row goes through the real parser and checks only the fields its predicate reads. The rows
// pair the same file text with different arguments: "scale = crt" alone gives crt, with --scale
// nearest gives nearest, and with --no-config gives sharp, the same as an empty file.
TEST_F(SettingsFile, ItsSettingsApplyAndTheCommandLineOverridesThem) {
  using host::Options;
  using host::Scale;
  const struct {
    std::string_view text;
    std::vector<std::string> arguments;
    // Every lambda has a type of its own, so std::function is what lets them share one array.
    std::function<bool(const Options&)> holds;
  } cases[] = {
      {"scale = crt\n", {}, [](const Options& o) { return o.window.scale == Scale::crt; }},
      {"scale = crt\n", {"--scale", "nearest"}, [](const Options& o) { return o.window.scale == Scale::nearest; }},
      {"scale = crt\n", {"--no-config"}, [](const Options& o) { return o.window.scale == Scale::sharp; }},
      {"# a comment\n\n  speed = max  \r\n\t# indented\n", {}, [](const Options& o) { return o.machine.frameTicks == 0; }},
      {"speed=max", {"--speed", "35"}, [](const Options& o) { return o.machine.frameTicks == 719'286; }},
      {"fullscreen = true\nexit-at-end = true\nstats = true\n", {},
       [](const Options& o) { return o.window.fullscreen && o.window.exitAtEnd && o.stats; }},
      {"fullscreen = true\n", {"--fullscreen"}, [](const Options& o) { return o.window.fullscreen; }},
      {"fullscreen = true\nstats = true\n", {"--no-fullscreen", "--no-stats"},
       [](const Options& o) { return !o.window.fullscreen && !o.stats; }},
      {"fullscreen = false\n", {}, [](const Options& o) { return !o.window.fullscreen; }},
      {"screenshot-dir = /tmp/my shots\ndisplay = 1\naspect = square\n", {},
       [](const Options& o) {
         // The space inside the directory name has to survive, although the blanks around a value
         // are dropped, as the "speed = max" row with its trailing blanks shows.
         return o.window.screenshotDirectory == "/tmp/my shots" && o.window.display == 1 &&
                o.window.aspect == host::PixelAspect::Square;
       }},
      // A front end's settings wait for it: no error with another, no note when the program chooses.
      {"fullscreen = true\ndisplay = 1\ncolors = 256\nterminal-graphics = blocks\n", {"--headless"},
       [](const Options& o) { return o.frontEnd == host::FrontEndChoice::Headless && o.frontEndOptions.empty(); }},
      {"fullscreen = true\n", {"--terminal"}, [](const Options& o) { return o.frontEnd == host::FrontEndChoice::Terminal; }},
      {"colors = 16\n", {}, [](const Options& o) { return o.frontEndOptions.empty() && o.terminalColours; }},
      // The file's scale is for the pictures that take one: a GIF keeps its pixels.
      {"scale = crt\n", {"--record", "a.gif"}, [](const Options& o) { return o.record && o.record->scale == Scale::nearest; }},
      {"", {}, [](const Options& o) { return o.window.scale == Scale::sharp; }},
  };
  // The message is checked first and without stopping, so a refused row prints the parser's own
  // words. The check on options must be an ASSERT, because the next line dereferences it; a row
  // that fails there ends the test and the later rows don't run.
  for (const auto& c : cases) {
    const host::ParseResult parsed = Parse(c.text, c.arguments);
    EXPECT_EQ(parsed.message, "") << Shown(c.text, c.arguments);
    ASSERT_TRUE(parsed.options) << Shown(c.text, c.arguments);
    EXPECT_TRUE(c.holds(*parsed.options)) << Shown(c.text, c.arguments);
  }
}

TEST_F(SettingsFile, ABadLineOrABadChoiceOfFileIsOneMessageAndNothingRuns) {
  const struct {
    std::string_view text;
    std::vector<std::string> arguments;
    // Holds the FILE and DIR placeholders, since the scratch path is known only at run time. In
    // the row with the escape byte, the message is expected to show it as the two characters \e
    // and not to repeat the raw byte.
    std::string message;
  } cases[] = {
      {"scale = blurry\n", {}, "FILE:1: scale: 'blurry' is none of nearest, sharp or crt"},
      {"\n# fine\nfullscreen = yes\n", {}, "FILE:3: fullscreen: 'yes' is neither true nor false"},
      {"fullscreen =\n", {}, "FILE:1: fullscreen: '' is neither true nor false"},
      {"speed = 0\n", {"--speed", "max"}, "FILE:1: speed: '0' is neither a number of frames a second of at least 1 nor max"},
      {"display = -1", {}, "FILE:1: display: '-1' is not a monitor's number, 0 the first"},
      {"screenshot-dir =", {}, "FILE:1: screenshot-dir: the directory name is empty"},
      {"record = a.mp4\n", {}, "FILE:1: 'record' is not a setting the file may hold: give --record on the command line"},
      {"time = 12:00:00.00\n", {}, "FILE:1: 'time' is not a setting the file may hold: give --time on the command line"},
      {"loop = true\n", {}, "FILE:1: 'loop' is not a setting the file may hold: give --loop on the command line"},
      {"no-fullscreen = true\n", {}, "FILE:1: 'no-fullscreen' is not a setting the file may hold: give --no-fullscreen on the command line"},
      {"scal = crt\n", {}, "FILE:1: unrecognized setting 'scal'; did you mean 'scale'?"},
      {"--scale = crt\n", {}, "FILE:1: unrecognized setting '--scale'; did you mean 'scale'?"},
      {"fullscreen\n", {}, "FILE:1: expected 'option = value', not 'fullscreen'"},
      {"scale = crt\nscale = sharp\n", {}, "FILE:2: scale: given more than once"},
      {"scale = \x1b]0;x\n", {}, "FILE:1: scale: '\\e]0;x' is none of nearest, sharp or crt"},
      // What the command line gets wrong stays wrong with a file.
      {"fullscreen = true\n", {"--headless", "--fullscreen"}, "--fullscreen is for the window, which --headless does not use"},
      {"", {"--headless", "--no-fullscreen"}, "--no-fullscreen is for the window, which --headless does not use"},
      {"", {"--fullscreen", "--no-fullscreen"}, "--fullscreen and --no-fullscreen do not go together"},
      {"", {"--no-stats", "--no-stats"}, "option '--no-stats' is given more than once"},
      {"", {"--config", "a.conf", "--no-config"}, "--config and --no-config do not go together"},
      {"", {"--config", ""}, "--config: the file name is empty"},
      {"", {"--config", "DIR/missing.conf"}, "--config: cannot read 'DIR/missing.conf': No such file or directory"},
      {"", {"--config", "DIR"}, "--config: cannot read 'DIR': Is a directory"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments;
    // Arguments get the same replacement as messages, so the path handed to --config and the path
    // expected in its error are the same string.
    for (const std::string& argument : c.arguments) arguments.push_back(Named(argument));
    const host::ParseResult parsed = Parse(c.text, arguments);
    // Nothing below dereferences options, so these checks don't stop the loop and every row is
    // tried.
    EXPECT_FALSE(parsed.options) << Shown(c.text, arguments);
    EXPECT_EQ(parsed.exitCode, host::usageExitCode) << Shown(c.text, arguments);
    EXPECT_EQ(parsed.message, Named(c.message)) << Shown(c.text, arguments);
  }
}

TEST_F(SettingsFile, ConfigReadsAnotherFileAndAMissingDefaultIsNone) {
  const std::filesystem::path other = scratch_.Path() / "other.conf";
  std::ofstream(other) << "scale = crt\n";
  // The default file holds a line that would be refused, so a successful parse shows that --config
  // replaces the default file and doesn't add to it.
  const host::ParseResult elsewhere = Parse("scale = blurry\n", {"--config", other.string()});
  ASSERT_TRUE(elsewhere.options) << elsewhere.message;
  EXPECT_EQ(elsewhere.options->window.scale, host::Scale::crt);

  const std::vector<std::string_view> none;
  // Neither the directory "no" nor the file in it exists. At the default place that counts as
  // having no settings, whereas a missing file named by --config is an error, as the table above
  // expects.
  const host::ParseResult missing = host::ReadCommandLine(none, scratch_.Path() / "no" / "such.conf");
  EXPECT_TRUE(missing.options) << missing.message;

  // A question is answered whatever the file holds.
  EXPECT_EQ(Parse("scale = blurry\n", {"--help"}).exitCode, 0);
  EXPECT_EQ(Parse("scale = blurry\n", {"--version"}).exitCode, 0);
}

// Changes the process's environment, so both variables are saved first and put back at the end. An
// empty or relative XDG_CONFIG_HOME counts as unset, and an empty HOME does too; with neither
// usable there is no default file.
TEST(SettingsFilePlace, IsUnderXdgConfigHomeElseUnderHome) {
  const struct {
    const char* configHome;  // null: unset
    const char* home;
    std::optional<std::filesystem::path> file;
  } cases[] = {
      {"/x/config", "/home/a", "/x/config/tarvolink/tarvolink.conf"},
      {nullptr, "/home/a", "/home/a/.config/tarvolink/tarvolink.conf"},
      {"", "/home/a", "/home/a/.config/tarvolink/tarvolink.conf"},
      {"relative", "/home/a", "/home/a/.config/tarvolink/tarvolink.conf"},  // ignored, as the base directory rules say
      {nullptr, nullptr, std::nullopt},
      {nullptr, "", std::nullopt},
  };
  // Serves both to set up a case and to undo it. An empty optional removes the variable and
  // doesn't set it to "", which keeps the unset and empty cases apart; the 1 makes setenv
  // overwrite a present value.
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) ::setenv(name, value->c_str(), 1);
    else ::unsetenv(name);
  };
  // Copies the text into a string, because the pointer getenv returns may not survive a later
  // setenv or unsetenv of that name.
  const auto saved = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const std::optional<std::string> configHome = saved("XDG_CONFIG_HOME"), home = saved("HOME");
  for (const auto& c : cases) {
    restore("XDG_CONFIG_HOME", c.configHome ? std::optional<std::string>(c.configHome) : std::nullopt);
    restore("HOME", c.home ? std::optional<std::string>(c.home) : std::nullopt);
    // Has to be an EXPECT: an ASSERT would return from the test at once and leave the changed
    // environment to the tests that follow. The conditional keeps a null pointer out of the
    // stream.
    EXPECT_EQ(host::command_line::DefaultSettingsFile(), c.file) << (c.configHome ? c.configHome : "(unset)");
  }
  restore("XDG_CONFIG_HOME", configHome);
  restore("HOME", home);
}

}  // namespace
