// A value as a message echoes it: between single quotes, with every control character escaped
// (ESC as \e, the rest as \xNN), so that what the user gave can never retitle or clear the
// terminal the message is printed on.
#pragma once

#include <string>
#include <string_view>

namespace host {

// "'--scal'", "'\e]0;x\x07'".
std::string Quoted(std::string_view text);

// The text alone, escaped as Quoted escapes it.
std::string Escaped(std::string_view text);

// A message of several lines (what failed, with an encoder's complaints below): each line escaped,
// the line breaks kept.
std::string EscapedLines(std::string_view text);

}  // namespace host
