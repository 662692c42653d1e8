// A decimal number read exactly: the command line's seconds and frames a second.
#pragma once

#include <optional>
#include <string_view>

namespace host::command_line {

// [-]digits[.digits][e[±]digits], as std::from_chars reads a number in general format (no sign +,
// no blanks, no hex), the whole text and nothing else; nothing for any other text. The value is
// the double nearest to the decimal (ties to even), as from_chars gives it: too large for a double
// is infinity, too small is zero.
std::optional<double> ParseDecimal(std::string_view text);

}  // namespace host::command_line
