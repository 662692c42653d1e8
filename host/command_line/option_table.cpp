// The command line's description, as --help shows it.
#include "host/command_line/option_table.h"

#include <algorithm>
#include <array>
#include <utility>

#include "host/player/key_help.h"

namespace host::command_line {

namespace {

using enum Section;
using enum Value;
// Holds the constant tables that describe the command line and answers questions about them. An
// option's enumerator value is its position in the options table, so Describe is a plain index and
// the other tables name options by enumerator alone; static_asserts stop the build when the order
// or the --no- pairs break. Value lists and the settings file's help are derived from the same
// rows, so they change with them. The lower-case names stand for FrontEndChoice values because
// plain Window and Terminal already mean the sections here.
constexpr FrontEndChoice any = FrontEndChoice::Automatic;
constexpr FrontEndChoice window = FrontEndChoice::Window;
constexpr FrontEndChoice terminal = FrontEndChoice::Terminal;
constexpr FrontEndChoice headless = FrontEndChoice::Headless;

// The last column is the front end an option belongs to, any when it is tied to none. Rows follow
// the enum, and within a section that is also the order --help prints. For a Choice row the value
// name is data as well as help: Choices splits it at the bars, so a word added there joins the
// list of values.
constexpr std::array options = {
    OptionDescription{Option::Window, "--window", None, "", FrontEnds, any},
    OptionDescription{Option::Terminal, "--terminal", None, "", FrontEnds, any},
    OptionDescription{Option::Headless, "--headless", None, "", FrontEnds, any},

    OptionDescription{Option::Time, "--time", Text, "HH:MM:SS.hh", Machine, any},
    OptionDescription{Option::Speed, "--speed", Text, "FPS|max", Machine, any},
    OptionDescription{Option::Realtime, "--realtime", None, "", Machine, headless},
    OptionDescription{Option::FreeMemory, "--free-memory", Text, "BYTES", Machine, any},

    OptionDescription{Option::From, "--from", Text, "SECONDS|CHAPTER", Player, any},
    OptionDescription{Option::Loop, "--loop", None, "", Player, any},
    OptionDescription{Option::Display, "--display", Text, "N", Player, window},

    OptionDescription{Option::Frames, "--frames", Folder, "DIR", FramesAndVideo, any},
    OptionDescription{Option::Record, "--record", File, "FILE", FramesAndVideo, any},
    OptionDescription{Option::RecordSize, "--record-size", Text, "WxH|NAME", FramesAndVideo, any},
    OptionDescription{Option::RecordRate, "--record-rate", Choice, "60|50", FramesAndVideo, any},
    OptionDescription{Option::To, "--to", Text, "SECONDS", FramesAndVideo, any},
    OptionDescription{Option::Tail, "--tail", Text, "SECONDS", FramesAndVideo, any},
    OptionDescription{Option::Hashes, "--hashes", File, "FILE", FramesAndVideo, any},
    OptionDescription{Option::Force, "--force", None, "", FramesAndVideo, any},

    OptionDescription{Option::Picture, "--picture", File, "FILE", Picture, any},
    OptionDescription{Option::At, "--at", Text, "SECONDS", Picture, any},
    OptionDescription{Option::PictureSize, "--picture-size", Text, "WxH|NAME", Picture, any},
    OptionDescription{Option::Scale, "--scale", Choice, "nearest|sharp|crt", Picture, any},

    OptionDescription{Option::Aspect, "--aspect", Choice, "4:3|square", Window, window},
    OptionDescription{Option::Renderer, "--renderer", Choice, "auto|gpu|cpu", Window, window},
    OptionDescription{Option::Fullscreen, "--fullscreen", None, "", Window, window},
    OptionDescription{Option::NoFullscreen, "--no-fullscreen", None, "", Window, window},
    OptionDescription{Option::ExitAtEnd, "--exit-at-end", None, "", Window, window},
    OptionDescription{Option::NoExitAtEnd, "--no-exit-at-end", None, "", Window, window},
    OptionDescription{Option::ScreenshotDir, "--screenshot-dir", Folder, "DIR", Window, window},
    OptionDescription{Option::Stats, "--stats", None, "", Window, window},
    OptionDescription{Option::NoStats, "--no-stats", None, "", Window, window},

    OptionDescription{Option::Colors, "--colors", Choice, "24bit|256|16", Terminal, terminal},
    OptionDescription{Option::TerminalGraphics, "--terminal-graphics", Choice, "auto|sixel|kitty|blocks", Terminal, terminal},

    OptionDescription{Option::Config, "--config", File, "FILE", SettingsFile, any},
    OptionDescription{Option::NoConfig, "--no-config", None, "", SettingsFile, any},

    OptionDescription{Option::Help, "--help", None, "", Information, any},
    OptionDescription{Option::Chapters, "--chapters", None, "", Information, any},
    OptionDescription{Option::Version, "--version", None, "", Information, any},
};

// This order is the order of --help. HelpText reaches the options only through this list, so those
// of a section left out here would not be printed.
constexpr std::array sections = {
    SectionDescription{FrontEnds, "Where the show goes"},
    SectionDescription{Machine, "The machine"},
    SectionDescription{Player, "The player"},
    SectionDescription{FramesAndVideo, "Frames and video"},
    SectionDescription{Picture, "A still picture, and the scale of every picture"},
    SectionDescription{Window, "The window"},
    SectionDescription{Terminal, "The terminal"},
    SectionDescription{SettingsFile, "The settings file"},
    SectionDescription{Information, "Information"},
};

// The codes are text because 128+N stands for a range, not one number.
constexpr std::array exitCodes = {
    ExitCodeDescription{"0", "The show ran to its end."},
    ExitCodeDescription{"255", "Ctrl+Break during the show, Ctrl+C during a recording, or the window closed or Esc "
                               "or q pressed during the show."},
    ExitCodeDescription{"203", "The frame block could not be allocated (see --free-memory)."},
    ExitCodeDescription{"2", "A bad option or value; nothing of the show runs."},
    ExitCodeDescription{"3", "The host failed: a file that cannot be written, no display, the encoder, no "
                             "UTF-8 terminal."},
    ExitCodeDescription{"128+N", "Ended by signal N; what was half-written is removed first."},
};

// The first string is what follows the program's name, without a leading blank; the empty one is
// the bare command.
constexpr std::array examples = {
    ExampleDescription{"", "Play the show in a window, or in the terminal without a display."},
    ExampleDescription{"--record show.mp4", "Record the whole show and 3 s of the credit line."},
    ExampleDescription{"--record show.mp4 --record-size 1080p --record-rate 60",
                       "Record it for a video site: 1920x1080 at 60 frames a second."},
    ExampleDescription{"--time 12:00:00.00 --frames /tmp/show",
                       "Write the frames of one fixed show as PNG files."},
};

// What the settings file may set: the machine's pace and memory, the monitor, the scale, and the
// window's and the terminal's settings. Not the time of day (a fixed show every run would
// surprise), nor --loop (a script's headless run would never end), nor --realtime, the captures,
// the moments or the questions.
constexpr std::array settingsFileOptions = {
    Option::Speed,  Option::FreeMemory,    Option::Display, Option::Scale,
    Option::Aspect, Option::Renderer,      Option::Fullscreen, Option::ExitAtEnd, Option::ScreenshotDir, Option::Stats,
    Option::Colors, Option::TerminalGraphics,
};

// Each flag of the settings file and its --no- form.
constexpr std::array<std::pair<Option, Option>, 3> negations = {{
    {Option::Fullscreen, Option::NoFullscreen},
    {Option::ExitAtEnd, Option::NoExitAtEnd},
    {Option::Stats, Option::NoStats},
}};

// The file can turn a flag on for every run, and its --no- form is how the command line turns it
// off for one. So each settings file option without a value needs a pair in negations.
constexpr bool EveryFileFlagHasItsNegation() {
  for (const Option option : settingsFileOptions) {
    // An option with a value needs no negation: another value overrides it, as --scale sharp does
    // a file's scale = crt.
    if (options[static_cast<std::size_t>(option)].value != None) continue;
    bool found = false;
    for (const auto& [flag, negation] : negations) {
      const std::string_view name = options[static_cast<std::size_t>(negation)].name;
      // --no-fullscreen begins with --no-, and what follows, fullscreen, equals --fullscreen
      // without its two dashes. The prefix is tested first so that substr(5) is reached only by a
      // name long enough for it.
      if (flag == option && name.substr(0, 5) == "--no-" && name.substr(5) == options[static_cast<std::size_t>(flag)].name.substr(2)) {
        found = true;
      }
    }
    if (!found) return false;
  }
  return true;
}

// The words between the bars of a value name: "nearest|sharp|crt".
std::vector<std::string_view> Words(std::string_view valueName) {
  // The words are views into valueName's characters and last only as long as those do; for a table
  // row that is the whole run.
  std::vector<std::string_view> words;
  std::string_view rest = valueName;
  while (!rest.empty()) {
    const std::size_t bar = rest.find('|');
    words.push_back(rest.substr(0, bar));
    // With no bar left, the last word was the whole remainder and the loop ends: 24bit|256|16
    // gives three words. An empty name gives none.
    rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
  }
  return words;
}

// Each entry at its enumerator's place, so that Describe is an index.
constexpr bool InEnumOrder() {
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (static_cast<std::size_t>(options[i].id) != i) return false;
  }
  return options.size() == optionCount;
}
// The flag check after this one looks rows up by enumerator, so its answer means something only
// when this one holds.
static_assert(InEnumOrder(), "the options' table and the Option enum list the same options in the same order");
static_assert(EveryFileFlagHasItsNegation(), "every flag the settings file may set has its --no- form, named after it");

}  // namespace

std::span<const OptionDescription> Options() { return options; }
std::span<const SectionDescription> Sections() { return sections; }
// Built anew at each call because the keys are filtered: those with Page scope are left out. The
// other lists are whole constant tables and go out as spans.
std::vector<KeyDescription> Keys() {
  std::vector<KeyDescription> keys;
  for (const KeyHelp& key : keyHelp) {
    if (key.scope != KeyScope::Page) keys.push_back(KeyDescription{key.keys, key.help});
  }
  return keys;
}
std::span<const ExitCodeDescription> ExitCodes() { return exitCodes; }
std::span<const ExampleDescription> Examples() { return examples; }

bool InSettingsFile(Option option) {
  return std::find(settingsFileOptions.begin(), settingsFileOptions.end(), option) != settingsFileOptions.end();
}

// Goes one way only: Stats gives NoStats, while NoStats itself, or an option with a value, gives
// nothing. NegatedBy is the way back.
std::optional<Option> NegationOf(Option flag) {
  for (const auto& [negated, negation] : negations) {
    if (negated == flag) return negation;
  }
  return std::nullopt;
}

std::optional<Option> NegatedBy(Option negation) {
  for (const auto& [negated, by] : negations) {
    if (by == negation) return negated;
  }
  return std::nullopt;
}

// Relative, without a slash in front, since it is put after both $XDG_CONFIG_HOME/ and ~/.config/.
std::string SettingsFileInConfigFolder() { return std::string(programName) + "/" + std::string(programName) + ".conf"; }

std::string SettingsFilePlace() { return "$XDG_CONFIG_HOME/" + SettingsFileInConfigFolder(); }

std::string SettingsFileHelp() {
  std::string names;
  for (std::size_t i = 0; i < settingsFileOptions.size(); ++i) {
    // Commas between the names and "and" before the last: "speed, free-memory, ... colors and
    // terminal-graphics". An option added to settingsFileOptions appears here by itself.
    if (i > 0) names += i + 1 == settingsFileOptions.size() ? " and " : ", ";
    names += NameOf(settingsFileOptions[i]).substr(2);
  }
  return "The settings file (~/.config/" + SettingsFileInConfigFolder() +
         " without XDG_CONFIG_HOME), read before the command line, which overrides it: lines 'option = value' "
         "such as 'scale = crt' or 'fullscreen = true' (a flag takes true or false; each has a --no- form for one "
         "run), '#' comment lines and blank lines. It may set " + names +
         "; a front end's settings apply when that front end runs. A bad line is an error (exit code 2); a missing "
         "file is none.";
}

// Matches the whole name, dashes included; a shortened name or one with =value attached finds
// nothing. The pointer leads into the constant table, so it stays valid for the whole run; null
// means no such option.
const OptionDescription* FindOption(std::string_view name) {
  // The web build's libc++ has no std::ranges algorithms.
  const auto found =
      std::find_if(options.begin(), options.end(), [name](const OptionDescription& option) { return option.name == name; });
  return found == options.end() ? nullptr : &*found;
}

const OptionDescription& Describe(Option option) { return options[static_cast<std::size_t>(option)]; }
std::string_view NameOf(Option option) { return Describe(option).name; }

// A bar alone does not make a choice: FPS|max and WxH|NAME are Text rows whose words name forms of
// a value, so they give an empty list.
std::vector<std::string_view> Choices(const OptionDescription& option) {
  if (option.value != Value::Choice) return {};
  return Words(option.valueName);
}

// Unlike Choices, this does not look at the kind of value: FPS|max becomes "FPS or max", and
// nearest|sharp|crt becomes "nearest, sharp or crt".
std::string Alternatives(const OptionDescription& option) {
  const std::vector<std::string_view> words = Words(option.valueName);
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

std::string ExampleCommand(const ExampleDescription& example) {
  std::string command(programName);
  // The blank is added only with arguments, so the bare command does not end in one.
  if (!example.arguments.empty()) command += ' ' + std::string(example.arguments);
  return command;
}

}  // namespace host::command_line
