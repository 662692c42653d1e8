// Every end-to-end run starts as on a machine without a desktop, so that no test opens a window on
// the developer's screen and waits there for a key; the window's own tests start an X server of
// their own and name it.
#include <stdlib.h>

namespace {

const bool desktopHidden = [] {
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  ::unsetenv("SDL_VIDEODRIVER");
  return true;
}();

}  // namespace
