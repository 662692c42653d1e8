// The window front end as the program sees it: opened from a module loaded at run time, so that
// SDL and the many libraries it brings are loaded only by a run that shows the window.
#pragma once

#include <memory>
#include <string>

#include "host/window/window_settings.h"
#include "machine/front_end.h"
#include "machine/keyboard.h"
#include "host/pacing/pacer.h"

namespace host {

// The window, shown in real time (see host/window/window_front_end.h).
class Window : public machine::FrontEnd {
 public:
  // Where typed keys go (the machine's BIOS buffer); until connected they are dropped.
  virtual void ConnectKeyboard(machine::Keyboard& keyboard) = 0;
  // How the pacing went, in one line: refreshes shown and dropped, and the lag.
  virtual std::string StatisticsLine() const = 0;
};

// True when SDL's video reaches an X11 or Wayland display, or the driver SDL_VIDEODRIVER names.
// With none of DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER set it answers at once, loading
// nothing; otherwise it loads the window module (a HostError when that fails).
bool DisplayReachable();

// Loads the window module, intro-window.so beside the program, and opens the window. Throws
// host::HostError when the module cannot be loaded or the window cannot open.
std::unique_ptr<Window> OpenWindow(const WindowSettings& settings, host::WallClock& clock);

// The module's entry points, found by these names.
inline constexpr const char* windowModuleName = "intro-window.so";
inline constexpr const char* displayProbeEntry = "intro_window_display_reachable";
inline constexpr const char* openWindowEntry = "intro_window_open";
using DisplayProbe = bool();
using WindowOpener = std::unique_ptr<Window>(const WindowSettings&, host::WallClock&);

}  // namespace host
