// Reads a command line given as words, as tarvolink's main would receive them after its name.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "host/command_line/command_line.h"
#include "host/host_error.h"

namespace harness {

inline host::ParseResult Parse(const std::vector<std::string>& arguments) {
  const std::vector<std::string_view> words(arguments.begin(), arguments.end());
  return host::ReadCommandLine(words);
}

// A command line and the one line it is refused with (without the program's name).
struct Refused {
  std::vector<std::string> arguments;
  std::string message;
};

// Each command line is refused with a usage error and its message, nothing to run; a failure
// names the line.
inline void ExpectEachRefused(const std::vector<Refused>& commandLines) {
  for (const auto& [arguments, message] : commandLines) {
    const host::ParseResult parsed = Parse(arguments);
    std::string shown;
    for (const std::string& argument : arguments) shown += argument + " ";
    EXPECT_FALSE(parsed.options) << shown;
    EXPECT_EQ(parsed.exitCode, host::usageExitCode) << shown;
    EXPECT_EQ(parsed.message, message) << shown;
  }
}

}  // namespace harness
