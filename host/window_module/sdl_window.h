// The window module's window on SDL2: a desktop window that shows the pictures it is handed,
// letterboxed at the monitor's shape, and reports its events as plain ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <bitset>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "host/picture/picture_placement.h"
#include "host/window_module/window_error.h"
#include "host/window_module/window_layout.h"
#include "host/window_api/window_module_api.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host::window_module {

class GlRenderer;

// True when SDL's video starts on an X11 or Wayland display (or the driver SDL_VIDEODRIVER names).
bool SdlDisplayReachable();

// The monitors SDL's video sees; 0 when it cannot start.
int SdlDisplayCount();

// Opens the window at construction, black (a WindowError when it cannot).
class SdlWindow {
 public:
  explicit SdlWindow(const IntroWindowSettings& settings);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // The locked texture of that size, for the next picture to be drawn straight into.
  IntroWindowCanvas LendCanvas(Size size);
  // Puts the picture into a texture of its size (a copy, unless it is the canvas lent), draws it
  // and presents it.
  void Show(const IntroWindowPicture& picture);
  // Draws the indexed picture in its scale on the GPU and presents it (a WindowError unless the
  // window draws with OpenGL).
  void ShowIndexed(const IntroWindowIndexedPicture& picture);

  std::optional<IntroWindowEvent> NextEvent();
  void WaitForEvent(std::chrono::milliseconds longest);

  std::chrono::nanoseconds HostFramePeriod() const;
  void ToggleFullscreen();
  void SetTitle(const char* title);
  IntroWindowState State() const;

  // Draws the last picture again and reads the drawable area back into `words`.
  void ReadBack(std::span<uint32_t> words);

  SDL_Window* NativeWindow() const { return window_.get(); }

 private:
  struct SdlVideo;  // SDL's video subsystem, initialised for as long as the window lives
  struct WindowDeleter {
    void operator()(SDL_Window* window) const;
  };
  struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const;
  };
  struct TextureDeleter {
    void operator()(SDL_Texture* texture) const;
  };
  struct Texture {
    Size size;
    std::unique_ptr<SDL_Texture, TextureDeleter> texture;
  };

  SDL_Texture* TextureOfSize(Size size);  // made at the first picture of that size, then kept
  void Unlock();                          // takes back the canvas lent, if any
  void Draw();                            // the shown texture, letterboxed
  void NoteKeysHeld();                    // the keys down now, pressed for another window
  bool Fullscreen() const;
  void Cover(bool covering);              // fullscreen with no window manager: the window over the monitor
  void Handed(std::size_t bytes);         // a picture shown, its pixels `bytes` to the display

  PixelAspect aspect_;
  std::unique_ptr<SdlVideo> video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<GlRenderer> gl_;  // drawing with OpenGL, or else renderer_ with the processor's pictures
  std::vector<uint32_t> glCanvas_;  // the canvas lent while gl_ draws
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  std::vector<Texture> textures_;  // one a picture size, the latest few: the graphics and text screens, or the window's size
  SDL_Texture* lentTexture_ = nullptr;  // locked, its memory lent as `lent_`
  IntroWindowCanvas lent_{};
  SDL_Texture* shownTexture_ = nullptr;
  Size shownSize_;
  static constexpr std::size_t scancodes = 512;  // SDL_NUM_SCANCODES
  std::bitset<scancodes> KeysDown() const;       // in SDL's state or on the X server
  std::bitset<scancodes> heldUnseen_;  // down before the window had the keyboard: ignored until released
  bool covers_ = false;  // made to cover its monitor, itself (no window manager to ask)
  Rect windowed_;        // where it was before it covered the monitor
  uint64_t picturesShown_ = 0, bytesHanded_ = 0, largestHanded_ = 0;
};

}  // namespace host::window_module
