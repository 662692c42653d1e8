// The program's hold on a window the window module opened: its table's calls as C++, failures
// as host::HostError, and the window closed when the hold ends.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/png/png_decoder.h"
#include "host/picture/picture_placement.h"
#include "host/window/window_settings.h"
#include "host/window_api/window_module_api.h"

namespace host {

class ModuleWindow {
 public:
  // Opens a window through `module`, which must outlive it.
  // `display`: the monitor, 0 the first; the window system's choice when unset. `icon`: the
  // window's icon, read only while the window opens; the window manager's own when null.
  ModuleWindow(const IntroWindowModule& module, PixelAspect aspect, bool fullscreen, std::optional<int> display = {},
               const ArgbPicture* icon = nullptr, Renderer renderer = Renderer::automatic);

  // A picture of 0x00RRGGBB words, `pitch` words a row.
  void Show(std::span<const uint32_t> words, Size size, int pitch);

  // The module's memory for the next picture, pitch × height words; shown by Show(canvas).
  struct Canvas {
    std::span<uint32_t> words;
    Size size;
    int pitch = 0;
  };
  Canvas LendCanvas(Size size);
  void Show(const Canvas& canvas) { Show(canvas.words, canvas.size, canvas.pitch); }
  // An indexed picture drawn in its scale on the GPU: only where the state says gpu.
  void ShowIndexed(const IntroWindowIndexedPicture& picture);
  std::optional<IntroWindowEvent> NextEvent();
  void WaitForEvent(std::chrono::milliseconds longest);
  std::chrono::nanoseconds HostFramePeriod();
  // False, with the module's reason on standard error, when the switch failed: the show goes on.
  bool ToggleFullscreen();
  IntroWindowState State() const;
  void SetTitle(const std::string& title);

  // The window's drawable area as drawn, 0x00RRGGBB words, rows from the top.
  struct Pixels {
    Size size;
    std::vector<uint32_t> words;
  };
  Pixels ReadBack();

 private:
  struct Closer {
    const IntroWindowModule* module;
    void operator()(IntroWindow* window) const { module->close(window); }
  };

  [[noreturn]] void Fail() const;  // throws the module's latest failure

  const IntroWindowModule& module_;
  std::unique_ptr<IntroWindow, Closer> window_;
};

}  // namespace host
