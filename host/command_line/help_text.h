// --help, made from the command line's description: within 80 columns, a section for each group
// of options, then the keys, the exit codes and examples.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace host::command_line {

inline constexpr std::size_t helpWidth = 80;

std::string HelpText();

// `text` in lines of at most `width` columns, each after `indent` spaces; the first line starts
// at column `column` (where what comes before it ended), or on a line of its own when that is
// already past the indent.
std::string Wrapped(std::string_view text, std::size_t indent, std::size_t column, std::size_t width = helpWidth);

}  // namespace host::command_line
