// The program's command line: its words read into the settings of one run, checked before
// anything of the show runs.
#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/command_line/options.h"

namespace host {

// What reading the command line came to: options to run with; or the help or the version to print
// on standard output (exit code 0); or what is wrong with it (exit code 2).
struct ParseResult {
  std::optional<Options> options;
  int exitCode = 0;
  std::string output;   // for standard output: the help or the version
  std::string_view outputName;  // "the help", "the version"
  std::string message;  // what is wrong, one line without the program's name: "--time: '25' is not ..."
};

// The arguments, the program's name not among them, over the settings file they name (--config),
// else `defaultSettingsFile` when it is there (none: no file; --no-config: none); nothing printed.
ParseResult ReadCommandLine(std::span<const std::string_view> arguments,
                            const std::optional<std::filesystem::path>& defaultSettingsFile = std::nullopt);

// As main receives them, over the settings file in the configuration folder (DefaultSettingsFile); the help, the version or the message printed, the message as
// "tarvolink: MESSAGE" and "Try 'tarvolink --help' for more information." (exit code 3 when standard
// output cannot take the help).
ParseResult ParseCommandLine(int argc, char** argv);

// The two lines of standard error that a bad command line gets.
std::string UsageErrorText(std::string_view message);

}  // namespace host
