// Loading the window module and calling its two entry points.
#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/window_module/window.h"
#include "host/host_error.h"

namespace host {

namespace {

bool Named(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && *value != '\0';
}

struct WindowModule {
  DisplayProbe* displayReachable = nullptr;
  WindowOpener* open = nullptr;
};

std::filesystem::path ModulePath() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw host::HostError("/proc/self/exe: cannot find the program's own folder: " + error.message());
  return program.parent_path() / windowModuleName;
}

// Loaded once and never unloaded: the window's code runs until the program ends.
const WindowModule& Module() {
  static const WindowModule module = [] {
    const std::filesystem::path path = ModulePath();
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) throw host::HostError(std::string("cannot load the window: ") + ::dlerror());
    WindowModule loaded;
    loaded.displayReachable = reinterpret_cast<DisplayProbe*>(::dlsym(handle, displayProbeEntry));
    loaded.open = reinterpret_cast<WindowOpener*>(::dlsym(handle, openWindowEntry));
    if (loaded.displayReachable == nullptr || loaded.open == nullptr) {
      throw host::HostError(path.string() + ": not the window module (its entry points are missing)");
    }
    return loaded;
  }();
  return module;
}

}  // namespace

bool DisplayReachable() {
  // Without a display named, SDL would try a bare console (KMS), and Wayland's client library
  // would complain on standard error: no desktop is there to be found.
  if (!Named("SDL_VIDEODRIVER") && !Named("DISPLAY") && !Named("WAYLAND_DISPLAY")) return false;
  return Module().displayReachable();
}

std::unique_ptr<Window> OpenWindow(const WindowSettings& settings, host::WallClock& clock) {
  return Module().open(settings, clock);
}

}  // namespace host
