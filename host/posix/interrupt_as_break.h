// SIGINT (Ctrl-C in a terminal) as the machine's Ctrl-Break, for as long as the object lives.
#pragma once

#include <signal.h>

namespace host::posix {

class InterruptAsBreak {
 public:
  // Installs the handler; the previous disposition comes back when the object goes.
  InterruptAsBreak();
  ~InterruptAsBreak();
  InterruptAsBreak(const InterruptAsBreak&) = delete;
  InterruptAsBreak& operator=(const InterruptAsBreak&) = delete;

 private:
  struct sigaction previous_ {};
};

}  // namespace host::posix
