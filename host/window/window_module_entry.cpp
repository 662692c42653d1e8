// The window module's entry points, which the program finds by name when it opens the window.
#include "host/window_module/window.h"
#include "host/window/window_front_end.h"

extern "C" bool intro_window_display_reachable() { return host::SdlDisplayReachable(); }

extern "C" std::unique_ptr<host::Window> intro_window_open(const host::WindowSettings& settings,
                                                           host::WallClock& clock) {
  return std::make_unique<host::WindowFrontEnd>(settings, clock);
}

// The names above are the ones the program looks up.
static_assert(std::char_traits<char>::compare(host::displayProbeEntry, "intro_window_display_reachable", 31) == 0);
static_assert(std::char_traits<char>::compare(host::openWindowEntry, "intro_window_open", 18) == 0);
