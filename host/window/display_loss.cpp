// Xlib's I/O error handler, reached through the Xlib that SDL loaded (no link to it of our own).
#include "host/window/display_loss.h"

#include <dlfcn.h>

#include "host/ending/abrupt_ending.h"
#include "host/host_error.h"

namespace host {

namespace {

struct XDisplay;  // Xlib's Display, used only through a pointer
using IoErrorHandler = int (*)(XDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

// Xlib exits if the handler returns, so it never does; nothing can unwind through Xlib's frames.
int OnDisplayLost(XDisplay*) { ending::EndAbruptly("intro: the display closed\n", hostFailureExitCode); }

}  // namespace

void EndOnDisplayLoss() {
  void* xlib = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (xlib == nullptr) return;  // not X11: Xlib is not loaded
  if (auto setHandler = reinterpret_cast<SetIoErrorHandler>(::dlsym(xlib, "XSetIOErrorHandler"))) {
    setHandler(OnDisplayLost);
  }
  ::dlclose(xlib);  // SDL still holds it
}

}  // namespace host
