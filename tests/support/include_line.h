// Reading a source line as an #include, for the checks that hold the tree's includes to a rule.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace harness {

struct Include {
  bool angled;       // <...> rather than "..."
  std::string name;  // as written between the delimiters
};

// The include a line makes, if it is an #include line.
inline std::optional<Include> IncludeOf(std::string_view line) {
  const auto skipBlanks = [&line] {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  };
  skipBlanks();
  if (!line.starts_with('#')) return std::nullopt;
  line.remove_prefix(1);
  skipBlanks();
  if (!line.starts_with("include")) return std::nullopt;
  line.remove_prefix(7);
  skipBlanks();
  if (line.empty() || (line.front() != '<' && line.front() != '"')) return std::nullopt;
  const bool angled = line.front() == '<';
  line.remove_prefix(1);
  const std::size_t end = line.find(angled ? '>' : '"');
  if (end == std::string_view::npos) return std::nullopt;
  return Include{angled, std::string(line.substr(0, end))};
}

}  // namespace harness
