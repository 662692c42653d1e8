// The display going away under the window (the X server killed, the connection cut) or refusing
// one of its requests: Xlib would print its own line and exit(1); the program's handler ends the
// run its own way instead.
#pragma once

namespace host::window_module {

// Once SDL's X11 video is up, Xlib's fatal I/O error calls `displayLost` with nothing, and a
// protocol error (a request the server refused) with a line naming it ("BadWindow (X error 3) in
// request 131.46"); `displayLost` must not return (Xlib exits if it does; nothing can unwind
// through Xlib's frames). Does nothing under another video driver, where Xlib is not loaded.
void WatchForDisplayLoss(void (*displayLost)(const char* why));

}  // namespace host::window_module
