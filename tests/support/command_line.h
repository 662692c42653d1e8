// Parses a command line given as words, as intro's main would receive it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/options.h"

namespace harness {

inline host::ParseResult Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "intro");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  return host::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// Each command line is refused with a usage error, nothing to run; a failure names the line.
inline void ExpectEachRefused(const std::vector<std::vector<std::string>>& commandLines) {
  for (const auto& arguments : commandLines) {
    const host::ParseResult parsed = Parse(arguments);
    std::string shown;
    for (const std::string& argument : arguments) shown += argument + " ";
    EXPECT_FALSE(parsed.options) << shown;
    EXPECT_EQ(parsed.exitCode, host::usageExitCode) << shown;
  }
}

}  // namespace harness
