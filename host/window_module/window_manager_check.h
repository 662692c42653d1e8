// Whether a window manager runs on the window's X display: without one, nothing answers a request
// to go fullscreen, so the window covers the monitor itself.
#pragma once

struct SDL_Window;

namespace host::window_module {

// True when the window is on X11 and its screen's root names a running window manager
// (_NET_SUPPORTING_WM_CHECK), or when the window is not on X11 (Wayland has a compositor always).
bool WindowManagerRuns(SDL_Window* window);

}  // namespace host::window_module
