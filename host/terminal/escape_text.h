// Pieces of the escape sequences every terminal encoder writes.
#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace host::terminal {

// Synchronised output (mode 2026): terminals that know it show a frame only once it is whole.
inline constexpr std::string_view beginFrame = "\x1b[?2026h";
inline constexpr std::string_view endFrame = "\x1b[?2026l";

// A number in decimal, as escape sequences take their parameters.
template <std::integral Number>
void AppendNumber(std::string& out, Number value) {
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// The cursor to `row`, `column`, both counted from 0.
inline void MoveTo(std::string& out, int row, int column) {
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, column + 1);
  out += 'H';
}

}  // namespace host::terminal
