// Xlib's I/O error handler, reached through the Xlib that SDL loaded (no link to it of our own).
#include "host/window_module/display_loss_watch.h"

#include <dlfcn.h>

namespace host::window_module {

namespace {

struct XDisplay;  // Xlib's Display, used only through a pointer
using IoErrorHandler = int (*)(XDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

void (*lostHandler)() = nullptr;

int OnDisplayLost(XDisplay*) {
  lostHandler();
  return 0;  // not reached: the handler ends the process
}

}  // namespace

void WatchForDisplayLoss(void (*displayLost)()) {
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;  // not X11: Xlib is not loaded
  if (auto setHandler = reinterpret_cast<SetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) {
    lostHandler = displayLost;
    setHandler(OnDisplayLost);
  }
  ::dlclose(xlib);  // SDL still holds it
}

}  // namespace host::window_module
