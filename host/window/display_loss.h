// The display going away in the middle of a show (the X server killed, the connection cut): a
// host failure with our own line and exit code, not Xlib's message and exit 1.
#pragma once

namespace host {

// Once SDL's X11 video is up: Xlib's fatal I/O error, which Xlib would end with exit(1), writes
// "intro: the display closed", undoes what is unfinished (host/ending/: a recording's partial,
// its encoder) and exits with hostFailureExitCode. Does nothing under another video driver.
void EndOnDisplayLoss();

}  // namespace host
