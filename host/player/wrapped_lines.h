// The player's lines fitted to a width: each line broken at spaces into pieces of at most that
// many characters (a word longer than that broken where it must be), so that no front end cuts off
// the end of a note, where it usually says what to do.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace host {

// `lines` with every one longer than `columns` wrapped; a piece that continues a line is indented
// by one space. Nothing when `columns` is 0.
std::vector<std::string> WrappedLines(std::span<const std::string> lines, std::size_t columns);

}  // namespace host
