// Finding and loading the window module, tarvolink-window.so, beside the program in the build tree
// and in lib/.../tarvolink/ when installed: SDL and the many
// libraries it brings are loaded only by a run that looks for a display or opens the window.
#pragma once

#include <filesystem>
#include <vector>

#include "host/window_api/window_module_api.h"

namespace host {

inline constexpr const char* windowModuleName = "tarvolink-window.so";

// The folder the running program's file is in (through /proc/self/exe). Throws host::HostError
// when it cannot be found.
std::filesystem::path ProgramFolder();

// Loads the module at `path` and returns its table (the module stays loaded). Throws
// host::HostError naming the path when it cannot be loaded, is no window module, or offers
// another version of the table than this program's.
const IntroWindowModule& LoadWindowModule(const std::filesystem::path& path);

// Where a program in `programFolder` looks for the module, in order: beside it (the build tree),
// then in the installed tree's module folder.
std::vector<std::filesystem::path> WindowModulePlaces(const std::filesystem::path& programFolder);

// The first of those places that holds a file. Throws host::HostError naming every place when
// none does.
std::filesystem::path FindWindowModule(const std::filesystem::path& programFolder);

// The module of this program (see FindWindowModule), loaded at the first call.
const IntroWindowModule& WindowModule();

// True when SDL's video reaches an X11 or Wayland display, or the driver SDL_VIDEODRIVER names.
// With none of DISPLAY, WAYLAND_DISPLAY and SDL_VIDEODRIVER set it answers at once, loading
// nothing; otherwise it loads the window module (a HostError when that fails).
bool DisplayReachable();

// The monitors the window system has, through the module (loaded at the first call).
int DisplayCount();

}  // namespace host
