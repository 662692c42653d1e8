// Writing to standard output, and the check of it at the end of the run, so that output lost to a full disk or a closed pipe is
// never an exit code 0.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host::posix {

// The process's standard output. A failed write does not stop the show (what it prints is not
// worth stopping for), but it is remembered for FinishStandardOutput.
void WriteStandardOutput(std::string_view text);

// At the end of the run: std::cout flushed and standard output closed. The first failure of any
// write to it, of the flush or of the close, as "No space left on device"; or nothing. A standard
// output that was never open is no failure.
std::optional<std::string> FinishStandardOutput();

// The exit code after FinishStandardOutput: a failure is reported on standard error, and a run
// that would have exited 0 exits with the host's failure code instead; a failure code the run
// already has (a run-time error's 203, a host failure already reported) is kept.
int ExitCodeAfterStandardOutput(int exitCode);

}  // namespace host::posix
