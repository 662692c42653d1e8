// Parses a command line given as words, as intro's main would receive it.
#pragma once

#include <string>
#include <vector>

#include "host/options.h"

namespace harness {

inline host::ParseResult Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "intro");
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  return host::ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

}  // namespace harness
