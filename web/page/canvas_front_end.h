// The page's front end: the monitor's picture on the canvas, in real time, paced by the page's
// animation frames (the newest refresh due at each, on a display of any rate), the player's keys
// from the page, its lines over the canvas and its state in the page's title.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/player/player.h"
#include "host/pacing/frame_schedule.h"
#include "machine/front_end.h"
#include "web/page/animation_frame_clock.h"
#include "web/web_options.h"

namespace web {

class CanvasFrontEnd final : public machine::FrontEnd {
 public:
  CanvasFrontEnd(host::WallClock& clock, host::Scale scale);

  // The player whose passes this front end shows: it asks it whether to wait, draw or hold, and
  // hands it the page's keys. It outlives the front end's use.
  void ConnectPlayer(host::Player& player) { player_ = &player; }

  // A pass begins: the page forgets the last one's ending.
  void PassStarted();

  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) override;
  // The final screen stays, its cursor blinking at the VGA's rate, while the page takes the
  // player's keys: a seek or Home runs the program again, Esc or q ends it.
  void ProgramEnded(const machine::Vga& vga, machine::Tick now, int exitCode) override;

 private:
  void Draw(const machine::Vga& vga, uint64_t refresh);
  void HoldPaused(const machine::Vga& vga, uint64_t refresh);
  // Ctrl-Break to the PC, the player's keys to the player (which may throw out of the pass).
  void PollKeys();
  // The player's lines and its pause on the page, when they changed.
  void ShowPlayerState();

  host::WallClock& clock_;
  AnimationFrameClock frames_;
  host::FrameSchedule schedule_{frames_};
  host::PictureScaler scaler_;
  host::Player* player_ = nullptr;
  uint64_t pacingEpoch_ = 0;
  uint64_t nextRefresh_ = 0;           // the refresh after the last one the machine started
  host::IndexedPicture picture_;       // this refresh's
  host::IndexedPicture drawn_;         // the one on the canvas
  std::array<uint32_t, 256> colours_{};  // the picture's palette as RGBA words
  host::RgbPicture scaled_;            // sharp and crt at the canvas's own size
  std::vector<uint32_t> pixels_;       // what goes to the canvas
  host::Size drawnSize_;               // the canvas's pixels
  bool anyDrawn_ = false;
  std::string overlay_;                // the lines over the canvas, as the page has them
  bool pausedShown_ = false;
  std::string title_;                  // the page's title, as the player last gave it
};

}  // namespace web
