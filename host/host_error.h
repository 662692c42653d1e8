// Failures of the host side (a capture that cannot be written, no display): not the show's own,
// and the exit codes the program gives them beside the show's.
#pragma once

#include <stdexcept>
#include <string>

namespace host {

// A failure of the host, with a message that names what failed and where. main reports it on
// standard error and exits with hostFailureExitCode.
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr int usageExitCode = 2;        // a bad option or value
inline constexpr int hostFailureExitCode = 3;  // the host failed: capture, display, encoder

}  // namespace host
