// The window front end: the show in a desktop window, in real time, as a VGA monitor showed it.
// The window itself is the window module's (SDL); here are its pacing to the host's vsyncs, its
// keys, its own keys (fullscreen, screenshots) and its final screen, as the player's driver.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "host/pacing/pacer.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/player/driver.h"
#include "host/png/png_decoder.h"
#include "host/window/gpu_look.h"
#include "host/window/module_window.h"
#include "host/window/refresh_schedule.h"
#include "host/window/window_settings.h"
#include "host/window_api/window_module_api.h"
#include "machine/front_end.h"
#include "machine/keyboard.h"

namespace host {

// Opens the window through `module` at construction (HostError when it cannot) and shows the
// pictures the player hands it, paced by `clock` to the display's vsyncs. Every key goes to the
// player's queue, as the player's, the PC's or both; closing the window is one too. After the
// program's own end the last screen stays, saying how to close, until a key is pressed or the
// window is closed; with exitAtEnd for 3 s. `icon`, when given, is the window's icon (read only
// while the window opens).
class WindowFrontEnd final : public Driver {
 public:
  WindowFrontEnd(const IntroWindowModule& module, const WindowSettings& settings, host::WallClock& clock,
                 const ArgbPicture* icon = nullptr);

  bool Pace(uint64_t refresh, bool afresh) override;
  void Wait(std::chrono::milliseconds longest) override;
  void Draw(const IndexedPicture& picture, std::span<const std::string> lines) override;
  bool NeedsRedraw() override { return redrawNeeded_; }
  void ShowStatus(std::string_view title, bool paused) override;
  void ReadKeys(KeyQueue& queue) override;
  std::optional<Scale> NextScale() override;
  std::optional<std::string> TakeNote() override;
  std::optional<KeyScope> OwnKeys() const override { return KeyScope::Window; }
  std::optional<FinalScreen> ProgramEnded(const machine::Vga& vga, int exitCode) override;

  const RefreshSchedule::Statistics& Statistics() const { return schedule_.Stats(); }
  // How the pacing went, in one line: refreshes shown and dropped, and the lag; then who drew the
  // pictures and the bytes of pixels handed to the display for each.
  std::string StatisticsLine() const;

  // True when the window's GPU draws the picture in its scale (else the processor draws it).
  bool DrawsOnGpu() const { return gpu_; }

  // The picture last shown, as the monitor showed it (320 × 200 or 640 × 400).
  const IndexedPicture& ShownPicture() const { return shown_; }

  // F12: writes a screenshot of the shown picture, in the scale drawn now; returns its path.
  std::filesystem::path TakeScreenshot();

 private:
  void ReadKey(const IntroWindowEvent& event, KeyQueue& queue);
  void ToggleFullscreen();
  void Screenshot();
  struct DrawnSizes {
    Size texture;  // the size shown_ is drawn at: its own, or the window's along an axis the GPU cannot scale
    Size shown;    // what the window stretches the texture to (the texture's own size when it is the picture's)
  };
  DrawnSizes DrawnSize();
  void DrawOnGpu(std::span<const std::string> lines);  // shown_ as indices, in the scale, on the GPU

  WindowSettings settings_;
  ModuleWindow window_;
  RefreshSchedule schedule_;
  PictureScaler scaler_;  // --scale, then the one `c` chose, keeping its tables for the window's size
  std::string title_;
  IndexedPicture shown_;  // the picture last put in a texture, for screenshots
  int nextScreenshotNumber_ = 1;
  bool presentDue_ = false;    // Pace chose a refresh to present: the next picture is it
  bool redrawNeeded_ = false;  // exposed or resized since the last picture
  std::optional<std::string> note_;  // for the player to say
  bool gpu_ = false;           // the module draws with OpenGL: shown_ goes to it as indices
  GpuLook look_;               // the scale's tables for the GPU
  std::vector<uint8_t> palette_;    // shown_'s colours as the module takes them
  std::vector<uint32_t> overlay_;   // the player's lines for the GPU, premultiplied words
};

}  // namespace host
