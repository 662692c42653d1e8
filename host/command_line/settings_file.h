// The settings file: lines "option = value" with the long options' names without their dashes
// ("scale = crt", "fullscreen = true"), "#" comment lines and blank lines, read before the
// command line, which overrides it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/command_line/option_tokens.h"
#include "host/command_line/option_values.h"

namespace host::command_line {

// Where the settings file is when the command line names none: $XDG_CONFIG_HOME/tarvolink/tarvolink.conf,
// else $HOME/.config/tarvolink/tarvolink.conf; nothing when neither variable says (the
// program's one reading of those two variables).
std::optional<std::filesystem::path> DefaultSettingsFile();

// The file's text; nothing when it is not there and `mayBeMissing`; or why it cannot be read
// ("cannot read 'FILE': Permission denied").
Parsed<std::optional<std::string>> ReadSettingsFile(const std::filesystem::path& path, bool mayBeMissing);

// What one setting's value means to the program: its problem, worded as the command line's
// ("--scale: 'blurry' is none of nearest, sharp or crt"), or nothing.
using SettingCheck = std::function<Problem(Option option, const std::string& value)>;

// The settings the file's text gives, each marked as the file's (a flag set to false is left
// out); or the first bad line, as "NAME:LINE: scale: 'blurry' is none of nearest, sharp or crt"
// with `shownName` the file's name.
Parsed<GivenOptions> ReadSettingsText(std::string_view text, std::string_view shownName, const SettingCheck& check);

}  // namespace host::command_line
