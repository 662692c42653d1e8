// SIGINT (Ctrl-C in a terminal) as the machine's Ctrl-Break, for as long as the object lives.
#pragma once

#include "host/posix/fatal_signals.h"

namespace host::posix {

class InterruptAsBreak {
 public:
  // Takes SIGINT from the fatal signals' table until the object goes.
  InterruptAsBreak();

 private:
  SignalClaim claim_;
};

}  // namespace host::posix
