// The display going away under the window (the X server killed, the connection cut): Xlib would
// print its own line and exit(1); the program's handler ends the run its own way instead.
#pragma once

namespace host::window_module {

// Once SDL's X11 video is up, Xlib's fatal I/O error calls `displayLost`, which must not return
// (Xlib exits if it does; nothing can unwind through Xlib's frames). Does nothing under another
// video driver, where Xlib is not loaded.
void WatchForDisplayLoss(void (*displayLost)());

}  // namespace host::window_module
