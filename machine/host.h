// What the PC needs from the computer it runs on: the local time of day, somewhere to echo the
// console, the process's standard output, and keys typed on the host. The host implements it
// (host/posix/ on Linux); the defaults need nothing, so tests and builds without an operating
// system's terminal run the machine as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/runtime.h"

namespace machine {

class Host {
 public:
  virtual ~Host() = default;

  // The host's local time, asked when the program reads the time of day and none was set.
  // The default is midnight.
  virtual platform::TimeOfDay LocalTime() { return platform::TimeOfDay{0, 0, 0, 0}; }

  // Console text, once the text screen holds it: a host may show it where the user looks.
  virtual void EchoConsole(std::string_view text) { (void)text; }

  // DOS handle 1. The default drops the text.
  virtual void WriteStandardOutput(std::string_view text) { (void)text; }

  // A key typed on the host that has not reached the BIOS buffer yet ((scan code << 8) |
  // character), asked whenever the program looks at an empty buffer; nothing by default.
  virtual std::optional<uint16_t> PendingKey() { return std::nullopt; }
};

// The host a machine has when it is given none: every default above. Holds no state.
Host& DefaultHost();

}  // namespace machine
