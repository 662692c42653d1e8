// The page's front end: the monitor's picture on the canvas, in real time, with the window's
// drop rule on a 60 Hz display.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/window/refresh_schedule.h"
#include "machine/front_end.h"
#include "web/web_options.h"

namespace web {

class CanvasFrontEnd final : public machine::FrontEnd {
 public:
  // `showFrom`: refreshes before this moment go by flat out, unpaced and undrawn (?from=).
  CanvasFrontEnd(host::WallClock& clock, host::Filter filter, machine::Tick showFrom);

  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) override;
  void ProgramEnded(const machine::Vga& vga, machine::Tick now, int exitCode) override;

  // After the program's end: the final screen stays, its cursor blinking at the VGA's rate, for
  // as long as the page is open. Never returns.
  [[noreturn]] void HoldFinalScreen(const machine::Vga& vga);

 private:
  void Draw(const machine::Vga& vga, uint64_t refresh);
  void PollKeys();

  host::RefreshSchedule schedule_;
  host::PictureScaler scaler_;
  machine::Tick showFrom_;
  uint64_t nextRefresh_ = 0;           // the refresh after the last one the machine started
  host::IndexedPicture picture_;       // this refresh's
  host::IndexedPicture drawn_;         // the one on the canvas
  std::array<uint32_t, 256> colours_{};  // the picture's palette as RGBA words
  host::RgbPicture scaled_;            // sharp and crt at the canvas's own size
  std::vector<uint32_t> pixels_;       // what goes to the canvas
  host::Size drawnSize_;               // the canvas's pixels
  bool anyDrawn_ = false;
};

}  // namespace web
