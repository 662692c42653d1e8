// Pacing, dropping and drawing the refreshes in the terminal; the hand-back in text mode.
#include "host/terminal/terminal_front_end.h"

#include <chrono>
#include <utility>

#include "host/picture/indexed_picture.h"

namespace host::terminal {

namespace {

// A terminal that takes up to this long for one frame (a slow link) keeps real time by dropping
// the refreshes it missed; a longer stall (a suspended laptop) moves the pacing on instead, and so
// does a stop and continue (Ctrl-Z, fg), however short.
constexpr std::chrono::milliseconds longestCatchUp{1000};

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(int fd, host::WallClock& clock, ColourDepth depth)
    : screen_(fd), clock_(clock), pacer_(std::in_place, clock, longestCatchUp), encoder_(depth) {}

void TerminalFrontEnd::Refresh(const machine::Vga& vga, uint64_t, machine::Tick now) {
  if (TerminalScreen::TakeRepaint()) {
    pacer_.emplace(clock_, longestCatchUp);  // anchored afresh at this refresh
    repaint_ = true;
  }
  const bool onTime = pacer_->WaitFor(now);
  if (vga.InTextMode()) {
    screen_.Leave();
    return;
  }
  if (!onTime || (screen_.InAlternateScreen() && !screen_.Writable())) {
    ++counts_.dropped;
    return;
  }
  Draw(vga);
}

void TerminalFrontEnd::ModeSet(const machine::Vga& vga, machine::Tick) {
  if (vga.InTextMode()) screen_.Leave();
}

void TerminalFrontEnd::ProgramEnded(const machine::Vga&, machine::Tick, int) { screen_.Leave(); }

void TerminalFrontEnd::Draw(const machine::Vga& vga) {
  bool measure = TerminalScreen::TakeResize();
  const bool repaint = std::exchange(repaint_, false);
  if (!screen_.InAlternateScreen()) {
    screen_.Enter();
    measure = true;
  }
  if (measure) {
    const TerminalScreen::Size size = screen_.Measure();
    fit_ = FitPicture(size.columns, size.rows, size.cell);
    encoder_.Reset(size.columns, size.rows);
  } else if (repaint) {
    encoder_.Reset(fit_.columns, fit_.rows);
  }
  TakePicture(vga, false, picture_);
  DrawOnCanvas(picture_, fit_, canvas_);
  output_.clear();
  encoder_.Encode(canvas_, output_);
  if (!output_.empty()) screen_.Write(output_);
  ++counts_.drawn;
  counts_.bytes += output_.size();
}

}  // namespace host::terminal
