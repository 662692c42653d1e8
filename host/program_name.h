// The program's name, as every message, --help, --version, the manual and the completions say
// it. Renaming the program is this line and the build's names for its files.
#pragma once

#include <string_view>

namespace host {

inline constexpr std::string_view programName = "tarvolink";

}  // namespace host
