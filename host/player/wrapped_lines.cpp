// Greedy wrapping at spaces: each piece takes as many whole words as fit.
#include "host/player/wrapped_lines.h"

#include <string_view>

namespace host {

namespace {

constexpr std::string_view continuation = " ";

void Wrap(std::string_view line, std::size_t columns, std::vector<std::string>& into) {
  bool first = true;
  while (!line.empty()) {
    const std::string_view indent = first ? std::string_view() : continuation;
    // An indent as wide as the room would leave none for the text.
    const std::size_t room = columns > indent.size() ? columns - indent.size() : columns;
    const std::string_view prefix = room == columns ? std::string_view() : indent;
    if (line.size() <= room) {
      into.push_back(std::string(prefix).append(line));
      return;
    }
    std::size_t cut = line.rfind(' ', room);
    std::size_t next = cut + 1;
    if (cut == std::string_view::npos || cut == 0) {
      cut = room;  // one word wider than the room: broken where the room ends
      next = room;
    }
    std::string_view piece = line.substr(0, cut);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    into.push_back(std::string(prefix).append(piece));
    line.remove_prefix(next);
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    first = false;
  }
}

}  // namespace

std::vector<std::string> WrappedLines(std::span<const std::string> lines, std::size_t columns) {
  std::vector<std::string> wrapped;
  if (columns == 0) return wrapped;
  for (const std::string& line : lines) {
    if (line.size() <= columns) {
      wrapped.push_back(line);
    } else {
      Wrap(line, columns, wrapped);
    }
  }
  return wrapped;
}

}  // namespace host
