// The window manager's mark on the root window, read through the Xlib that SDL loaded (no link to
// it of our own).
#include "host/window_module/window_manager_check.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

namespace host::window_module {

namespace {

// Xlib's functions as loaded, or null; the library is SDL's, held open by SDL while the window lives.
struct Xlib {
  Xlib() : handle(::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
    if (handle == nullptr) return;
    internAtom = reinterpret_cast<decltype(internAtom)>(::dlsym(handle, "XInternAtom"));
    getProperty = reinterpret_cast<decltype(getProperty)>(::dlsym(handle, "XGetWindowProperty"));
    rootWindow = reinterpret_cast<decltype(rootWindow)>(::dlsym(handle, "XDefaultRootWindow"));
    freeData = reinterpret_cast<decltype(freeData)>(::dlsym(handle, "XFree"));
  }
  ~Xlib() {
    if (handle != nullptr) ::dlclose(handle);
  }
  Xlib(const Xlib&) = delete;
  Xlib& operator=(const Xlib&) = delete;
  bool Complete() const { return internAtom && getProperty && rootWindow && freeData; }

  void* handle;
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XGetWindowProperty) getProperty = nullptr;
  decltype(&XDefaultRootWindow) rootWindow = nullptr;
  decltype(&XFree) freeData = nullptr;
};

}  // namespace

bool WindowManagerRuns(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  const Xlib xlib;
  if (!xlib.Complete()) return true;  // cannot tell: SDL's own fullscreen, as before
  Display* display = info.info.x11.display;
  const Atom check = xlib.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;  // no window manager ever named itself on this display
  Atom type = None;
  int format = 0;
  unsigned long items = 0, remaining = 0;
  unsigned char* data = nullptr;
  const int status = xlib.getProperty(display, xlib.rootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                      &items, &remaining, &data);
  if (data != nullptr) xlib.freeData(data);
  return status == Success && type == XA_WINDOW && items == 1;
}

}  // namespace host::window_module
