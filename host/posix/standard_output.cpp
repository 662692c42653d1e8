// Standard output's writes, and what became of them, checked at the end.
#include "host/posix/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iostream>

#include "host/host_error.h"
#include "host/posix/write_all.h"

namespace host::posix {

namespace {

// Standard output is the process's one: so is the first error written to it.
int firstStandardOutputError = 0;

void Remember(int error) {
  if (firstStandardOutputError == 0) firstStandardOutputError = error;
}

}  // namespace

void WriteStandardOutput(std::string_view text) {
  if (const int error = WriteAll(STDOUT_FILENO, text, WhenFull::Return).error; error != 0) Remember(error);
}

std::optional<std::string> FinishStandardOutput() {
  // A stream already failed keeps its reason in errno no longer: EIO stands for it.
  errno = 0;
  if (!std::cout.flush()) Remember(errno != 0 ? errno : EIO);
  // close(2) is where a file system that writes later (NFS) reports what it could not write.
  if (::close(STDOUT_FILENO) != 0 && errno != EBADF && errno != EINTR) Remember(errno);
  if (firstStandardOutputError == 0) return std::nullopt;
  return std::string(std::strerror(firstStandardOutputError));
}

int ExitCodeAfterStandardOutput(int exitCode) {
  const std::optional<std::string> failure = FinishStandardOutput();
  if (!failure || exitCode == hostFailureExitCode) return exitCode;
  std::cerr << "tarvolink: cannot write to standard output: " << *failure << '\n';
  return exitCode == 0 ? hostFailureExitCode : exitCode;
}

}  // namespace host::posix
