// Settings the environment gives the program beside its command line: knobs for tests and unusual
// setups, read where they are used.
#pragma once

#include <chrono>
#include <optional>

#include "host/environment_variables.h"

namespace host::posix {

// The environment variable as a duration in seconds (a decimal such as 0.3, above 0 and up
// to 86400), to the millisecond and at least one; nothing when the variable is unset. Throws
// HostError naming the variable when its value is no such number.
std::optional<std::chrono::milliseconds> SecondsFromEnvironment(EnvironmentVariable variable);

}  // namespace host::posix
