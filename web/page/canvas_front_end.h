// The page's driver: the monitor's picture on the canvas, in real time, paced by the page's
// animation frames (the newest refresh due at each, on a display of any rate), the page's keys into
// the player's queue, the player's lines over the canvas and its state in the page's title.
#pragma once

#include <array>
#include <chrono>
#include <optional>
#include <span>
#include <string_view>
#include <cstdint>
#include <string>
#include <vector>

#include "host/pacing/frame_schedule.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/player/driver.h"
#include "web/page/animation_frame_clock.h"
#include "web/page/gpu_picture.h"
#include "web/web_options.h"

namespace web {

class CanvasFrontEnd final : public host::Driver {
 public:
  // Draws with WebGL 2 or the processor as `renderer` says (host::HostError when gpu is asked and
  // WebGL 2 cannot draw); with `stats` the page says which.
  CanvasFrontEnd(host::Scale scale, Renderer renderer, bool stats);

  // A pass begins: the page forgets the last one's ending.
  void PassStarted();
  // The show's length on the seek bar, in refreshes, until a pass reaches its end and says.
  void SetShowLength(uint64_t refreshes);
  // After a quit: the last picture stays, drawn again as the canvas changes size or scale, until
  // Home, Space, a tap or a place on the seek bar asks for the show again; returns the refresh to
  // play it from.
  uint64_t WaitForReplay();

  bool Pace(uint64_t refresh, bool afresh) override;
  void Wait(std::chrono::milliseconds longest) override;
  void Draw(const host::IndexedPicture& picture, std::span<const std::string> lines) override;
  // The canvas may have changed its size; Draw leaves it alone when nothing did.
  bool NeedsRedraw() override { return true; }
  void ShowStatus(std::string_view title, bool paused) override;
  void ShowMoment(uint64_t refresh) override;
  // After the show's end, Space or a tap plays it again (as Home does): it cannot pause any more.
  void ReadKeys(host::KeyQueue& queue) override;
  std::optional<host::Scale> NextScale() override;
  std::optional<host::KeyScope> OwnKeys() const override { return host::KeyScope::Page; }
  // Esc is the browser's (it leaves fullscreen): q alone quits.
  std::string_view QuitKeys() const override { return "q"; }
  // The final screen stays, its cursor blinking, while the page takes the player's keys: a seek
  // or Home runs the program again, q ends it.
  std::optional<host::FinalScreen> ProgramEnded(const machine::Vga& vga, int exitCode) override;

 private:
  void DrawOnGpu(const host::IndexedPicture& picture);

  AnimationFrameClock frames_;
  host::FrameSchedule schedule_{frames_};
  host::PictureScaler scaler_;
  bool gpu_ = false;                   // WebGL 2 draws, at the canvas's size in every scale
  GpuTables gpuTables_;
  GpuPicture gpuPicture_;
  host::IndexedPicture drawn_;         // the one on the canvas
  std::array<uint32_t, 256> colours_{};  // the picture's palette as RGBA words
  host::RgbPicture scaled_;            // sharp and crt at the canvas's own size
  std::vector<uint32_t> pixels_;       // what goes to the canvas
  host::Size drawnSize_;               // the canvas's pixels
  bool anyDrawn_ = false;
  std::vector<std::string> lines_;     // over it
  std::string overlay_;                // the same, as the page has them
  uint64_t moment_ = 0;                // the refresh the seek bar shows
  bool momentShown_ = false;
  bool ended_ = false;                 // the pass's program has ended: its final screen is up
};

}  // namespace web
