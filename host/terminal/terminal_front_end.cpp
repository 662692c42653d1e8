// Pacing, dropping and drawing the refreshes in the terminal; the hand-back in text mode.
#include "host/terminal/terminal_front_end.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>

#include "host/picture/indexed_picture.h"

namespace host::terminal {

namespace {

// A terminal that takes up to this long for one frame (a slow link) keeps real time by dropping
// the refreshes it missed; a longer stall (a suspended laptop) moves the pacing on instead, and so
// does a stop and continue (Ctrl-Z, fg), however short.
constexpr std::chrono::milliseconds longestCatchUp{1000};
constexpr std::chrono::milliseconds longestKeyWait{100};
// Between the passes of a loop the credit line stays up this long.
constexpr std::chrono::seconds endingHold{3};

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(int fd, host::WallClock& clock, ColourDepth depth)
    : screen_(fd), keys_(fd), clock_(clock), pacer_(std::in_place, clock, longestCatchUp), encoder_(depth) {}

bool TerminalFrontEnd::KeepsTheScreen() const { return player_ != nullptr && player_->Looping(); }

void TerminalFrontEnd::Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) {
  if (player_ != nullptr && player_->CatchingUp(refresh)) return;  // flat out to a seek's refresh
  if (TerminalScreen::TakeRepaint()) {
    pacer_.emplace(clock_, longestCatchUp);  // anchored afresh at this refresh
    repaint_ = true;
  }
  if (player_ != nullptr && player_->PacingEpoch() != pacingEpoch_) {
    pacingEpoch_ = player_->PacingEpoch();
    pacer_->Restart();
  }
  const bool drawsText = vga.InTextMode() && KeepsTheScreen();
  if (vga.InTextMode() && !drawsText) {
    screen_.Leave();
    return;
  }
  TakeKeys();
  if (player_ != nullptr && player_->Paused()) {
    Draw(vga, CursorVisibleAt(refresh));
    player_->Shown(refresh);
    Hold(vga, refresh);
    return;
  }
  const bool onTime = pacer_->WaitFor(now);
  if (!onTime || (screen_.InAlternateScreen() && !screen_.Writable())) {
    ++counts_.dropped;
    return;
  }
  Draw(vga, CursorVisibleAt(refresh));
  if (player_ != nullptr) player_->Shown(refresh);
}

void TerminalFrontEnd::ModeSet(const machine::Vga& vga, machine::Tick) {
  if (vga.InTextMode() && !KeepsTheScreen()) screen_.Leave();
}

void TerminalFrontEnd::ProgramEnded(const machine::Vga& vga, machine::Tick, int) {
  if (!KeepsTheScreen() || !screen_.InAlternateScreen()) {
    screen_.Leave();
    return;
  }
  // Between passes: the credit line in the picture, keys still read.
  const WallClock::Time until = clock_.Now() + endingHold;
  const WallClock::Time ended = clock_.Now();
  constexpr double refreshesPerSecond =
      static_cast<double>(machine::refreshRateNumerator) / machine::refreshRateDenominator;
  while (clock_.Now() < until) {
    const auto blink = static_cast<uint64_t>(std::chrono::duration<double>(clock_.Now() - ended).count() * refreshesPerSecond);
    Draw(vga, CursorVisibleAt(blink));
    keys_.Wait(longestKeyWait);
    TakeKeys();
  }
}

void TerminalFrontEnd::TakeKeys() {
  if (player_ == nullptr || !screen_.InAlternateScreen()) return;  // the user's own screen: keys stay theirs
  for (const PlayerKey key : keys_.Take()) player_->Press(key);
}

void TerminalFrontEnd::Hold(const machine::Vga& vga, uint64_t refresh) {
  while (player_->Holding()) {
    auto wait = longestKeyWait;
    if (const auto change = player_->OverlayChangesAt()) {
      wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(*change - clock_.Now()), std::chrono::milliseconds(1),
                        longestKeyWait);
    }
    keys_.Wait(wait);
    TakeKeys();
    if (TerminalScreen::TakeRepaint()) repaint_ = true;
    if (TerminalScreen::TakeResize()) measureNext_ = true;
    if (repaint_ || measureNext_ || CurrentOverlay() != overlay_) Draw(vga, CursorVisibleAt(refresh));
  }
  pacer_->Restart();  // real time goes on from the moment play resumes
}

std::vector<std::string> TerminalFrontEnd::CurrentOverlay() {
  return player_ != nullptr ? player_->OverlayLines(clock_.Now()) : std::vector<std::string>{};
}

void TerminalFrontEnd::Draw(const machine::Vga& vga, bool cursorVisible) {
  bool measure = TerminalScreen::TakeResize() || std::exchange(measureNext_, false);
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
  TakePicture(vga, cursorVisible, picture_);
  DrawOnCanvas(picture_, fit_, canvas_);
  output_.clear();
  // The cells under the last frame's lines show the picture again; this frame's go over it.
  for (std::size_t row = 0; row < overlay_.size(); ++row) {
    encoder_.Forget(static_cast<int>(row), 0, static_cast<int>(overlay_[row].size()) + 2);
  }
  encoder_.Encode(canvas_, output_);
  overlay_.clear();
  if (player_ != nullptr) {
    std::vector<std::string> lines = CurrentOverlay();
    for (std::size_t row = 0; row < lines.size() && static_cast<int>(row) < fit_.rows; ++row) {
      std::string& line = lines[row];
      const auto room = static_cast<std::size_t>(std::max(fit_.columns - 2, 0));
      if (line.size() > room) line.resize(room);
      output_ += "\x1b[" + std::to_string(row + 1) + ";1H\x1b[0;1;33;40m " + line + " \x1b[0m";
    }
    overlay_ = std::move(lines);
  }
  if (!output_.empty()) screen_.Write(output_);
  ++counts_.drawn;
  counts_.bytes += output_.size();
}

}  // namespace host::terminal
