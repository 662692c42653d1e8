// The window front end: the show in a desktop window, in real time, as a VGA monitor showed it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/picture/indexed_picture.h"
#include "host/window/refresh_schedule.h"
#include "host/window_module/window.h"
#include "host/window/window_layout.h"
#include "host/window/window_settings.h"
#include "machine/front_end.h"
#include "machine/keyboard.h"
#include "host/pacing/pacer.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace host {

// True when SDL's video starts on an X11 or Wayland display (or the driver SDL_VIDEODRIVER names).
bool SdlDisplayReachable();

// Opens the window at construction (HostError when it cannot) and shows the machine's display at
// each refresh, paced by `clock`. Keys go to the connected keyboard; closing the window ends the
// program at once with exit code 255 (machine::ProgramStop). After the program's own end the last
// screen stays until a key is pressed or the window is closed, unless exitAtEnd.
class WindowFrontEnd final : public Window {
 public:
  WindowFrontEnd(const WindowSettings& settings, host::WallClock& clock);
  ~WindowFrontEnd() override;
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  void ConnectKeyboard(machine::Keyboard& keyboard) override { keyboard_ = &keyboard; }

  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) override;
  void ScreenWritten(const machine::Vga& vga, machine::Tick now) override;
  void ProgramEnded(const machine::Vga& vga, machine::Tick now, int exitCode) override;

  const RefreshSchedule::Statistics& Statistics() const { return schedule_.Stats(); }
  std::string StatisticsLine() const override { return FormatStatistics(schedule_.Stats()); }

  // The picture last shown, as the monitor showed it (320 × 200 or 640 × 400).
  const IndexedPicture& ShownPicture() const { return shown_; }

  // Draws the shown picture into the renderer's back buffer and reads it back: the window's
  // whole drawable area, 0x00RRGGBB words, rows from the top.
  struct Pixels {
    Size size;
    std::vector<uint32_t> words;
  };
  Pixels ReadBack();

  // F12: writes a screenshot of the shown picture; returns its path.
  std::filesystem::path TakeScreenshot();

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
  using TexturePointer = std::unique_ptr<SDL_Texture, TextureDeleter>;

  // Takes the window's pending events; returns false when the window was closed.
  bool HandleEvents(bool programRunning);
  void HandleKey(int key, uint16_t modifiers, bool repeated, bool programRunning);
  void ToggleFullscreen();
  void Upload(const machine::Vga& vga, bool cursorVisible);  // the VGA's picture into its texture
  void Draw();                                               // the shown texture, letterboxed
  void WaitForKeyOrClose(const machine::Vga& vga);

  WindowSettings settings_;
  std::unique_ptr<SdlVideo> video_;
  std::unique_ptr<SDL_Window, WindowDeleter> window_;
  std::unique_ptr<SDL_Renderer, RendererDeleter> renderer_;
  TexturePointer graphicsTexture_;  // 320 × 200
  TexturePointer textTexture_;      // 640 × 400
  SDL_Texture* shownTexture_ = nullptr;  // the one of the two last filled
  Size shownSize_;
  host::WallClock& clock_;
  RefreshSchedule schedule_;
  machine::Keyboard* keyboard_ = nullptr;
  IndexedPicture shown_;  // the picture last put in a texture, for screenshots
  uint64_t latestRefresh_ = 0;
  int nextScreenshotNumber_ = 1;
  bool redrawNeeded_ = false;   // exposed or resized since the last draw
  bool endKeyPressed_ = false;  // after the program's end: a key that closes the window
};

}  // namespace host
