// An X server of a test's own: Xvfb on a display number it picks itself, stopped at the end.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace xserver {

class XServer {
 public:
  // Starts Xvfb with one screen of width × height × 24 bits; nullptr, with the reason in `whyNot`,
  // when it cannot start (not installed, no free display).
  static std::unique_ptr<XServer> Start(int width, int height, std::string& whyNot);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& Display() const { return display_; }  // ":N"
  // Kills the server at once, as a crash or a lost connection would end the display.
  void Kill();

 private:
  XServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}
  pid_t pid_;
  std::string display_;
};

struct WindowGeometry {
  int x = 0, y = 0, width = 0, height = 0;  // on the root window
  unsigned long id = 0;                     // the window's X id
};

// Asks xwininfo for the window whose title begins with `name` until it appears at least
// `leastWidth` × `leastHeight` pixels (a client may map its window before it has its size) or the
// time runs out.
std::optional<WindowGeometry> WaitForWindow(const std::string& display, const std::string& name,
                                            std::chrono::milliseconds limit, int leastWidth = 1, int leastHeight = 1);

struct Screenshot {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows from the top
};

// Destroys the window `id` from a connection of its own, as a misbehaving client may: the window's
// owner finds it gone at its next request. False when that could not be asked.
bool DestroyWindowFromAnotherClient(const std::string& display, unsigned long id);

// A keyboard of the test's own on the server, through its XTEST extension: a key pressed goes to
// the window that has the keyboard, as from a real one. The server lets go of the keys still down
// when the keyboard's connection closes, at the end of its life.
class XTestKeyboard {
 public:
  explicit XTestKeyboard(const std::string& display);
  ~XTestKeyboard();
  XTestKeyboard(const XTestKeyboard&) = delete;
  XTestKeyboard& operator=(const XTestKeyboard&) = delete;

  // Presses (`down`) or releases the key of the keysym named `key` ("F11", "Escape"); a press of a
  // key already down is an auto-repeat's. False when that could not be asked.
  bool Press(const std::string& key, bool down);
  // Down, then up.
  bool Tap(const std::string& key) { return Press(key, true) && Press(key, false); }

 private:
  struct Library;
  std::unique_ptr<Library> library_;
};

// The whole X screen as ImageMagick's import takes it; nullopt when that fails.
std::optional<Screenshot> CaptureScreen(const std::string& display);

}  // namespace xserver
