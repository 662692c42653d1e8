// The one description of the command line: every option with its value, the front end it
// belongs to and its help (option_help.cpp); the player's keys, the exit codes and examples. The parser,
// --help, the manual's sections and the shell completions are all made from it.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/front_end_choice.h"
#include "host/program_name.h"

namespace host::command_line {

// Every option, in the description's order (option_table.cpp holds the compiler to it): the code
// names an option by these, never by the text the user types.
enum class Option {
  Window, Terminal, Headless,
  Time, Speed, Realtime, FreeMemory,
  From, Loop, Display,
  Frames, Record, RecordSize, RecordRate, To, Tail, Hashes, Force,
  Picture, At, PictureSize, Scale,
  Aspect, Renderer, Fullscreen, NoFullscreen, ExitAtEnd, NoExitAtEnd, ScreenshotDir, Stats, NoStats,
  Colors, TerminalGraphics,
  Config, NoConfig,
  Help, Chapters, Version,
};
inline constexpr std::size_t optionCount = static_cast<std::size_t>(Option::Version) + 1;

// --help's one short form.
inline constexpr std::string_view helpShortName = "-h";

// The sections of --help and of the manual's OPTIONS, in the order shown.
enum class Section { FrontEnds, Machine, Player, FramesAndVideo, Picture, Window, Terminal, SettingsFile, Information };

// What an option's value is, which also says how a shell completes it.
enum class Value {
  None,    // a flag
  Text,    // anything the option's own check takes
  Choice,  // one of the words of the value name, "nearest|sharp|crt"
  File,
  Folder,
};

struct OptionDescription {
  Option id;
  std::string_view name;       // "--scale"
  Value value;
  std::string_view valueName;  // "SECONDS", "WxH|NAME", or the choices of a Choice
  Section section;
  // The front end it is for (Automatic: any); given with another one it is an error.
  FrontEndChoice frontEnd;
};

struct SectionDescription {
  Section section;
  std::string_view title;
};

struct KeyDescription {
  std::string_view keys;  // "Alt+Enter, F11"
  std::string_view help;
};

struct ExitCodeDescription {
  std::string_view code;  // "128+N" is one
  std::string_view help;
};

struct ExampleDescription {
  std::string_view arguments;  // after the program's name: "--record show.mp4"
  std::string_view help;
};

inline constexpr std::string_view programSummary =
    "Plays the intro on a small virtual PC: 320 x 200 x 256 VGA frames, then the text screen with "
    "the credit line. The options are settings of that PC and of where its screen goes; each may "
    "be given once, and the settings file may hold the settings of the machine and the front ends.";

std::span<const OptionDescription> Options();
std::span<const SectionDescription> Sections();
// The keys the native program has (host/player/key_help.h, less the web page's own).
std::vector<KeyDescription> Keys();
std::span<const ExitCodeDescription> ExitCodes();
std::span<const ExampleDescription> Examples();

// Whether the settings file may set the option: the settings of the machine, the player and the
// front ends, never a capture, a moment or a question such as --help.
bool InSettingsFile(Option option);

// The --no- form of a flag the settings file may set (--no-fullscreen for --fullscreen), which
// turns the file's setting off for one run; and the flag a --no- form turns off.
std::optional<Option> NegationOf(Option flag);
std::optional<Option> NegatedBy(Option negation);

// The settings file's place below the configuration folder: "tarvolink/tarvolink.conf".
std::string SettingsFileInConfigFolder();

// The settings file for a person, as --help and the manual's FILES say it: its place
// ("$XDG_CONFIG_HOME/tarvolink/tarvolink.conf"), and its lines and what it may hold.
std::string SettingsFilePlace();
std::string SettingsFileHelp();

// The option of that name as typed ("--scale"), or null.
const OptionDescription* FindOption(std::string_view name);

const OptionDescription& Describe(Option option);
// The option's help, one sentence or two, wrapped where shown (option_help.cpp: what only parses
// options, the web page, links without it).
std::string_view HelpOf(Option option);
std::string_view NameOf(Option option);  // "--scale"

// The words of a Choice's value name, in order.
std::vector<std::string_view> Choices(const OptionDescription& option);

// The value name's alternatives for a person: "nearest, sharp or crt", "FPS or max", "FILE".
std::string Alternatives(const OptionDescription& option);

// The command an example shows: "tarvolink --record show.mp4".
std::string ExampleCommand(const ExampleDescription& example);

}  // namespace host::command_line
