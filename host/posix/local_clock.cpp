// The local time from the real-time clock and the time zone.
#include "host/posix/local_clock.h"

#include <ctime>

namespace host::posix {

platform::TimeOfDay LocalTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  return platform::TimeOfDay{static_cast<uint8_t>(local.tm_hour), static_cast<uint8_t>(local.tm_min),
                             static_cast<uint8_t>(local.tm_sec),
                             static_cast<uint8_t>(now.tv_nsec / 10'000'000)};
}

}  // namespace host::posix
