// The window manager's mark on the root window and the server's key map, read through the Xlib
// that SDL loaded (no link to it of our own).
#include "host/window_module/x11_queries.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/XKBlib.h>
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
    queryKeymap = reinterpret_cast<decltype(queryKeymap)>(::dlsym(handle, "XQueryKeymap"));
    keycodeToKeysym = reinterpret_cast<decltype(keycodeToKeysym)>(::dlsym(handle, "XkbKeycodeToKeysym"));
    keysymToString = reinterpret_cast<decltype(keysymToString)>(::dlsym(handle, "XKeysymToString"));
  }
  ~Xlib() {
    if (handle != nullptr) ::dlclose(handle);
  }
  Xlib(const Xlib&) = delete;
  Xlib& operator=(const Xlib&) = delete;
  bool Complete() const { return internAtom && getProperty && rootWindow && freeData; }
  bool ReadsKeys() const { return queryKeymap && keycodeToKeysym && keysymToString; }

  void* handle;
  decltype(&XInternAtom) internAtom = nullptr;
  decltype(&XGetWindowProperty) getProperty = nullptr;
  decltype(&XDefaultRootWindow) rootWindow = nullptr;
  decltype(&XFree) freeData = nullptr;
  decltype(&XQueryKeymap) queryKeymap = nullptr;
  decltype(&XkbKeycodeToKeysym) keycodeToKeysym = nullptr;
  decltype(&XKeysymToString) keysymToString = nullptr;
};

Display* X11DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return nullptr;
  return info.info.x11.display;
}

}  // namespace

bool WindowManagerRuns(SDL_Window* window) {
  Display* display = X11DisplayOf(window);
  if (display == nullptr) return true;
  const Xlib xlib;
  if (!xlib.Complete()) return true;  // cannot tell: SDL's own fullscreen, as before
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

std::vector<int> KeysDownOnTheServer(SDL_Window* window) {
  std::vector<int> down;
  Display* display = X11DisplayOf(window);
  if (display == nullptr) return down;
  const Xlib xlib;
  if (!xlib.ReadsKeys()) return down;
  char keys[32] = {};
  xlib.queryKeymap(display, keys);
  for (int keycode = 8; keycode < 256; ++keycode) {
    if ((static_cast<unsigned char>(keys[keycode / 8]) & (1u << (keycode % 8))) == 0) continue;
    const KeySym symbol = xlib.keycodeToKeysym(display, static_cast<KeyCode>(keycode), 0, 0);
    const char* name = symbol != NoSymbol ? xlib.keysymToString(symbol) : nullptr;
    // SDL's scancode names match X's key symbol names but for case ("space", "Space").
    const SDL_Scancode scancode = name != nullptr ? SDL_GetScancodeFromName(name) : SDL_SCANCODE_UNKNOWN;
    if (scancode != SDL_SCANCODE_UNKNOWN) down.push_back(static_cast<int>(scancode));
  }
  return down;
}

}  // namespace host::window_module
