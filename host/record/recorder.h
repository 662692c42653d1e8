// The recording front end: one video frame per display refresh of the virtual clock, the stretch
// of time asked for, and the final screen held after the program's exit.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "host/picture/indexed_picture.h"
#include "host/picture/scaler.h"
#include "host/record/frame_sink.h"
#include "host/record/progress_bar.h"
#include "host/record/video_format.h"
#include "machine/front_end.h"

namespace host {

inline constexpr machine::Tick defaultTail = 3 * machine::ticksPerSecond;

// The stretch of virtual time recorded: refreshes at moments from `from` up to (not including)
// `to`; without `to`, up to the program's end plus `tail`.
struct RecordingSpan {
  machine::Tick from = 0;
  std::optional<machine::Tick> to;
  machine::Tick tail = defaultTail;
};

// The frames of a video at `rate` whose moments come before the start of the refresh `refreshes`
// after its first: frame k's moment is k / rate after the first refresh's.
uint64_t FramesBefore(FrameRate rate, uint64_t refreshes);

// Frame n of the video is the monitor picture at the newest refresh at its moment, n / rate after
// the first refresh at or after `from`, so the video's clock is the show's: at the refresh rate
// every refresh, at half of it every second one, at 60 a second the one a 60 Hz display shows. At
// `to` it ends the program (ProgramStop with exit code 0): the rest would not be recorded. After
// the program's own end it goes on counting refreshes through the tail, showing the final screen
// (with the text cursor blinking), as the monitor would have.
class Recorder final : public machine::FrontEnd {
 public:
  // Frames go to `sink` as pictures, `rate` a second.
  Recorder(FrameRate rate, RecordingSpan span, FrameSink& sink, ProgressBar* progress = nullptr);

  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) override;
  void ProgramEnded(const machine::Vga& vga, machine::Tick now, int exitCode) override;

  // Whether the whole span has been recorded: the program ended (and the tail is written), or
  // `to` was reached. False after a run stopped early by something else (a closed window).
  bool Complete() const { return complete_; }
  uint64_t FramesWritten() const { return framesWritten_; }
  uint64_t FramesRendered() const { return framesRendered_; }  // the others repeat the one before

 private:
  // What the picture is made of, as of the latest rendered frame.
  struct ScreenInputs {
    bool valid = false;
    uint8_t mode = 0;
    std::array<uint8_t, machine::pixelCount> pixels{};
    machine::DacPalette dac{};
    std::array<machine::TextCell, machine::TextScreen::columns * machine::TextScreen::rows> cells{};
    int cursorRow = 0, cursorColumn = 0;
    bool cursorVisible = false;
  };

  void Consider(const machine::Vga& vga, uint64_t refresh);
  // Compares the VGA with `shown_` and brings `shown_` up to date; true when anything differed.
  bool TakeChanges(const machine::Vga& vga, bool cursorVisible);

  // The frames whose moments come before the end of refresh `first` + `index`.
  uint64_t FramesThrough(uint64_t index) const;

  FrameRate rate_;
  RecordingSpan span_;
  FrameSink& sink_;
  ProgressBar* progress_;

  std::optional<uint64_t> firstRefresh_;  // the first refresh at or after `from`
  uint64_t nextRefresh_ = 0;              // the first refresh not seen yet
  bool complete_ = false;
  uint64_t framesWritten_ = 0;
  uint64_t framesRendered_ = 0;
  ScreenInputs shown_;
  uint64_t framesDue_ = 0;   // frames whose moments have come, written or not
  IndexedPicture picture_;  // the latest picture taken
};

}  // namespace host
