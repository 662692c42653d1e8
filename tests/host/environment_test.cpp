// The environment's settings: a duration in seconds, whole or refused with the variable's name.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "host/environment_variables.h"
#include "host/host_error.h"
#include "host/posix/environment.h"

namespace {

using namespace std::chrono_literals;

// Puts a table of values through one environment variable and checks two readers of it:
// host::Environment, which gives back the raw text, and host::posix::SecondsFromEnvironment, which
// parses it into milliseconds or throws. Both tests change the same process-wide variable, so each
// case writes or unsets it before reading.
constexpr host::EnvironmentVariable variable = host::EnvironmentVariable::EncoderStallSeconds;
const char* const name = host::Described(variable).name;

TEST(Environment, AVariableSetToNothingIsEmptyAndAnUnsetOneIsNothing) {
  const struct {
    const char* value;  // nullptr: unset
    std::optional<std::string_view> read;
  } cases[] = {{"8", "8"}, {"", ""}, {" 1 ", " 1 "}, {nullptr, std::nullopt}};
  for (const auto& c : cases) {
    // The final 1 lets setenv replace the value of the case before; without it the second case
    // would still read "8".
    ASSERT_EQ(c.value != nullptr ? ::setenv(name, c.value, 1) : ::unsetenv(name), 0);
    EXPECT_EQ(host::Environment(variable), c.read) << (c.value != nullptr ? c.value : "unset");
  }
}

// The upper bound is inclusive: 86400 passes and 86400.1 is refused. 0.0000001 s is 0.0001 ms,
// which truncation would turn into a zero duration.
TEST(Environment, SecondsAreTheWholeValueAboveZeroAndUpToADay) {
  const struct {
    const char* value;
    std::optional<std::chrono::milliseconds> seconds;  // nothing: refused
  } cases[] = {
      {"0.3", 300ms}, {"10", 10'000ms}, {"1e2", 100'000ms}, {"86400", 86'400'000ms},
      {"0.0000001", 1ms},  // less than a millisecond is one
      {"0", std::nullopt}, {"-1", std::nullopt}, {"86400.1", std::nullopt}, {"abc", std::nullopt},
      {" 1", std::nullopt}, {"1s", std::nullopt}, {"", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(::setenv(name, c.value, 1), 0);
    if (c.seconds) {
      EXPECT_EQ(host::posix::SecondsFromEnvironment(variable), c.seconds) << c.value;
      continue;
    }
    try {
      host::posix::SecondsFromEnvironment(variable);
      ADD_FAILURE() << c.value << " was taken";
    } catch (const host::HostError& error) {
      // The value is quoted exactly as set, so " 1" keeps its space.
      EXPECT_EQ(std::string(error.what()), std::string(name) + ": '" + c.value +
                                               "' is not a number of seconds above 0 and up to 86400");
    }
  }
  ::unsetenv(name);
  // Unset yields nothing, whereas the empty string in the table throws.
  EXPECT_EQ(host::posix::SecondsFromEnvironment(variable), std::nullopt);
}

}  // namespace
