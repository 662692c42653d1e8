// The affinity mask rather than the machine's count: a run held to two cores that started a
// thread per core of the machine would have them take turns on those two.
#include "host/posix/usable_cores.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace host::posix {

unsigned UsableCores() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) {
    if (const int count = CPU_COUNT(&allowed); count > 0) return static_cast<unsigned>(count);
  }
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace host::posix
