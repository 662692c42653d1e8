// The computer's local time of day, as DOS reports it.
#pragma once

#include "platform/runtime.h"

namespace host::posix {

// The real-time clock in the local time zone, to the hundredth of a second.
platform::TimeOfDay LocalTimeOfDay();

}  // namespace host::posix
