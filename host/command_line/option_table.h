// The one description of the command line: every option with its value, the front end it
// belongs to and its help line; the player's keys, the exit codes and examples. The parser,
// --help, the manual's sections and the shell completions are all made from it.
#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "host/front_end_choice.h"

namespace host::command_line {

// The sections of --help and of the manual's OPTIONS, in the order shown.
enum class Section { FrontEnds, Machine, Player, FramesAndVideo, Picture, Window, Terminal, Information };

// What an option's value is, which also says how a shell completes it.
enum class Value {
  None,    // a flag
  Text,    // anything the option's own check takes
  Choice,  // one of the words of the value name, "nearest|sharp|crt"
  File,
  Folder,
};

struct OptionDescription {
  std::string_view name;       // "--scale"
  Value value;
  std::string_view valueName;  // "SECONDS", "WxH|NAME", or the choices of a Choice
  Section section;
  // The front end it is for (Automatic: any); given with another one it is an error.
  FrontEndChoice frontEnd;
  std::string_view help;       // one sentence or two, wrapped where shown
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
  std::string_view command;
  std::string_view help;
};

inline constexpr std::string_view programSummary =
    "Plays the intro on a small virtual PC: 320 x 200 x 256 VGA frames, then the text screen with "
    "the credit line. The options are settings of that PC and of where its screen goes; each may "
    "be given once.";

std::span<const OptionDescription> Options();
std::span<const SectionDescription> Sections();
// The keys the native program has (host/player/key_help.h, less the web page's own).
std::vector<KeyDescription> Keys();
std::span<const ExitCodeDescription> ExitCodes();
std::span<const ExampleDescription> Examples();

// The option of that name ("--scale"), or null.
const OptionDescription* FindOption(std::string_view name);

// The words of a Choice's value name, in order.
std::vector<std::string_view> Choices(const OptionDescription& option);

}  // namespace host::command_line
