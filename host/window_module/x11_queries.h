// What the window module asks the X server itself, where SDL has no call for it: whether a window
// manager runs, and which keys are down on the server.
#pragma once

#include <vector>

struct SDL_Window;

namespace host::window_module {

// True when the window is on X11 and its screen's root names a running window manager
// (_NET_SUPPORTING_WM_CHECK), or when the window is not on X11 (Wayland has a compositor always).
// Without one, nothing answers a request to go fullscreen, so the window covers the monitor itself.
bool WindowManagerRuns(SDL_Window* window);

// The keys down on the window's X server now, as SDL's scancodes (those whose key symbol has an
// SDL scancode of the same name: the letters, digits, Esc, Return, Space, the arrows, the function
// keys); nothing when the window is not on X11. SDL learns of a key only from its press, so a key
// pressed while another window had the keyboard is down here and not in SDL's state.
std::vector<int> KeysDownOnTheServer(SDL_Window* window);

}  // namespace host::window_module
