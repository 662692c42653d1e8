// The thread pools' size: the processors the affinity mask allows, not the machine's count.
#include <gtest/gtest.h>

#include <sched.h>

#include <cstddef>
#include <thread>

#include "host/posix/usable_cores.h"

namespace {

// The first `count` processors of `allowed`.
cpu_set_t FirstOf(const cpu_set_t& allowed, int count) {
  cpu_set_t chosen;
  CPU_ZERO(&chosen);
  for (std::size_t cpu = 0; cpu < std::size_t{CPU_SETSIZE} && CPU_COUNT(&chosen) < count; ++cpu) {
    if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &chosen);
  }
  return chosen;
}

TEST(UsableCores, CountsTheProcessorsTheAffinityMaskAllows) {
  cpu_set_t allowed;
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  const int all = CPU_COUNT(&allowed);
  EXPECT_EQ(host::posix::UsableCores(), static_cast<unsigned>(all)) << "as the whole mask allows";

  // Each held in a thread of its own, whose mask alone it changes (as taskset would the process's).
  for (const int count : {1, 2, 3}) {
    if (count > all) break;
    unsigned counted = 0;
    int setError = 0;
    std::thread held([&] {
      const cpu_set_t chosen = FirstOf(allowed, count);
      setError = sched_setaffinity(0, sizeof chosen, &chosen);
      counted = host::posix::UsableCores();
    });
    held.join();
    ASSERT_EQ(setError, 0) << count;
    EXPECT_EQ(counted, static_cast<unsigned>(count)) << "held to " << count << " of " << all;
  }
}

}  // namespace
