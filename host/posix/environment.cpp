// The environment's settings: the whole value must be the number, as on the command line.
#include "host/posix/environment.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "host/host_error.h"
#include "machine/clock.h"

namespace host::posix {

std::optional<std::chrono::milliseconds> SecondsFromEnvironment(EnvironmentVariable variable) {
  const std::optional<std::string_view> text = Environment(variable);
  if (!text) return std::nullopt;
  const char* const end = text->data() + text->size();
  double seconds = 0;
  const auto [stop, error] = std::from_chars(text->data(), end, seconds);
  machine::Tick ticks = 0;
  // A NaN fails both comparisons; a day at most, as a --time does.
  if (error == std::errc() && stop == end && seconds >= 0 && seconds <= 86400) {
    ticks = static_cast<machine::Tick>(std::llround(seconds * static_cast<double>(machine::ticksPerSecond)));
  }
  if (ticks == 0) {
    throw HostError(std::string(Described(variable).name) + ": '" + std::string(*text) +
                    "' is not a number of seconds above 0 and up to 86400");
  }
  return std::chrono::milliseconds(std::max<machine::Tick>(1, ticks / machine::ticksPerMillisecond));
}

}  // namespace host::posix
