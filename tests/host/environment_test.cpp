// The environment's settings: a duration in seconds, whole or refused with the variable's name.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <optional>

#include "host/host_error.h"
#include "host/posix/environment.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* variable = "INTRO_TEST_SECONDS";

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
    ASSERT_EQ(::setenv(variable, c.value, 1), 0);
    if (c.seconds) {
      EXPECT_EQ(host::posix::SecondsFromEnvironment(variable), c.seconds) << c.value;
      continue;
    }
    try {
      host::posix::SecondsFromEnvironment(variable);
      ADD_FAILURE() << c.value << " was taken";
    } catch (const host::HostError& error) {
      EXPECT_EQ(std::string(error.what()), std::string(variable) + ": '" + c.value +
                                               "' is not a number of seconds above 0 and up to 86400");
    }
  }
  ::unsetenv(variable);
  EXPECT_EQ(host::posix::SecondsFromEnvironment(variable), std::nullopt);
}

}  // namespace
