// Xlib's error handlers, reached through the Xlib that SDL loaded (no link to it of our own).
#include "host/window_module/display_loss_watch.h"

#include <dlfcn.h>

#include <array>
#include <cstdio>

namespace host::window_module {

namespace {

struct XDisplay;  // Xlib's Display, used only through a pointer
// Xlib's XErrorEvent, as <X11/Xlib.h> lays it out.
struct XErrorEvent {
  int type;
  XDisplay* display;
  unsigned long resourceid;
  unsigned long serial;
  unsigned char error_code;
  unsigned char request_code;
  unsigned char minor_code;
};
using IoErrorHandler = int (*)(XDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using ErrorHandler = int (*)(XDisplay*, XErrorEvent*);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);

void (*lostHandler)(const char*) = nullptr;

// The core protocol's errors by code (X.h); an extension's own are shown by number.
constexpr std::array<const char*, 18> coreErrors = {
    nullptr,     "BadRequest", "BadValue",    "BadWindow", "BadPixmap",   "BadAtom",
    "BadCursor", "BadFont",    "BadMatch",    "BadDrawable", "BadAccess", "BadAlloc",
    "BadColor",  "BadGC",      "BadIDChoice", "BadName",   "BadLength",   "BadImplementation"};

int OnDisplayLost(XDisplay*) {
  lostHandler(nullptr);
  return 0;  // not reached: the handler ends the process
}

// No request to the server from here (Xlib forbids it in an error handler): the codes alone.
int OnRequestRefused(XDisplay*, XErrorEvent* error) {
  static char why[96];
  const unsigned code = error->error_code;
  const char* name = code < coreErrors.size() && coreErrors[code] != nullptr ? coreErrors[code] : "an error";
  std::snprintf(why, sizeof why, "%s (X error %u) in request %u.%u", name, code, unsigned{error->request_code},
                unsigned{error->minor_code});
  lostHandler(why);
  return 0;  // not reached
}

}  // namespace

void WatchForDisplayLoss(void (*displayLost)(const char* why)) {
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;  // not X11: Xlib is not loaded
  lostHandler = displayLost;
  if (auto setHandler = reinterpret_cast<SetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) {
    setHandler(OnDisplayLost);
  }
  // This replaces SDL's own handler, which puts back video modes the window never changes (it
  // goes fullscreen on the desktop's mode) and then lets Xlib exit. SDL's handlers for errors it
  // expects are set around their requests and put this one back after.
  if (auto setHandler = reinterpret_cast<SetErrorHandler>(::dlsym(xlib, "XSetErrorHandler"))) {
    setHandler(OnRequestRefused);
  }
  ::dlclose(xlib);  // SDL still holds it
}

}  // namespace host::window_module
