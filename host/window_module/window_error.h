// A failure of the window module, with a message that names what failed and SDL's or GL's reason.
#pragma once

#include <stdexcept>

namespace host::window_module {

class WindowError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace host::window_module
