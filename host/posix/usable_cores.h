// How many processors this process may run on: the size every thread pool of the program takes.
#pragma once

namespace host::posix {

// The processors in the calling thread's affinity mask (taskset, a cgroup's cpuset), which new
// threads inherit; the machine's count where the mask cannot be read. At least 1.
unsigned UsableCores();

}  // namespace host::posix
