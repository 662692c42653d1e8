// Loading the window module and checking that it offers this program's version of the table.
#include "host/window/window_loader.h"

#include <dlfcn.h>

#include <string>
#include <system_error>
#include <vector>

#include "host/environment_variables.h"
#include "host/host_error.h"

namespace host {

std::filesystem::path ProgramFolder() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) throw host::HostError("/proc/self/exe: cannot find the program's own folder: " + error.message());
  return program.parent_path();
}

std::vector<std::filesystem::path> WindowModulePlaces(const std::filesystem::path& programFolder) {
  // The build tree puts the module beside the program; an installed tree in its own folder under
  // the library folder, found from bin/ by the path the build worked out for this layout.
  return {programFolder / windowModuleName,
          (programFolder / INTRO_INSTALLED_MODULE_FOLDER / windowModuleName).lexically_normal()};
}

std::filesystem::path FindWindowModule(const std::filesystem::path& programFolder) {
  const std::vector<std::filesystem::path> places = WindowModulePlaces(programFolder);
  for (const std::filesystem::path& place : places) {
    std::error_code error;
    if (std::filesystem::exists(place, error)) return place;
  }
  std::string looked;
  for (const std::filesystem::path& place : places) looked += (looked.empty() ? "" : " and ") + place.string();
  throw host::HostError(std::string("cannot load the window: the window module ") + windowModuleName +
                        " is not where this program looks for it (" + looked + ")");
}

const IntroWindowModule& LoadWindowModule(const std::filesystem::path& path) {
  // Never unloaded: the window's code runs until the program ends.
  void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) throw host::HostError(std::string("cannot load the window: ") + ::dlerror());
  const auto entry = reinterpret_cast<IntroWindowModuleEntry*>(::dlsym(handle, INTRO_WINDOW_MODULE_ENTRY));
  if (entry == nullptr) throw host::HostError(path.string() + ": not the window module (no " INTRO_WINDOW_MODULE_ENTRY ")");
  uint32_t offered = 0;
  const IntroWindowModule* table = entry(INTRO_WINDOW_MODULE_VERSION, &offered);
  if (table == nullptr || table->version != INTRO_WINDOW_MODULE_VERSION) {
    throw host::HostError(path.string() + ": a window module of version " + std::to_string(offered) +
                          ", but this program needs version " + std::to_string(INTRO_WINDOW_MODULE_VERSION) +
                          " (the module and the program come from different builds)");
  }
  return *table;
}

const IntroWindowModule& WindowModule() {
  static const IntroWindowModule& module = LoadWindowModule(FindWindowModule(ProgramFolder()));
  return module;
}

bool DisplayReachable() {
  // Without a display named, SDL would try a bare console (KMS), and Wayland's client library
  // would complain on standard error: no desktop is there to be found.
  if (!SetToSomething(EnvironmentVariable::SdlVideoDriver) && !SetToSomething(EnvironmentVariable::Display) &&
      !SetToSomething(EnvironmentVariable::WaylandDisplay)) {
    return false;
  }
  return WindowModule().display_reachable() != 0;
}

int DisplayCount() { return WindowModule().display_count(); }

}  // namespace host
