// The recording front end: refresh sampling, change detection and the tail.
#include "host/record/recorder.h"

#include <algorithm>
#include <limits>
#include <span>

#include "host/record/stop_signals.h"
#include "host/host_error.h"

namespace host {

namespace {

// Samples the screen at the video's frame moments. Refresh and ProgramEnded both hand refreshes to
// Consider, which works out how many frames are due by the end of that refresh, asks TakeChanges
// whether the picture differs from the last one taken, and writes the due frames to the sink.
// Refreshes must come in rising order, as framesDue_ only grows and nextRefresh_ tells
// ProgramEnded where to carry on.
machine::Tick MomentOf(uint64_t refresh) { return refresh * machine::ticksPerRefresh; }

}  // namespace

Recorder::Recorder(FrameRate rate, RecordingSpan span, FrameSink& sink, ProgressBar* progress)
    : rate_(rate), span_(span), sink_(sink), progress_(progress) {
  // A zero denominator would divide by zero in FramesBefore; the upper limit keeps its products
  // inside 64 bits.
  if (rate.numerator == 0 || rate.denominator == 0 || rate.numerator > 1'000'000 || rate.denominator > 1'000'000) {
    throw HostError("a recording's frame rate must be a fraction of whole numbers from 1 to 1,000,000");
  }
}

uint64_t FramesBefore(FrameRate rate, uint64_t refreshes) {
  // Frame k's moment is k × ticksPerSecond × denominator / numerator ticks after the first
  // refresh's; those before the start of refresh `refreshes` number ⌈refreshes × ticksPerRefresh ×
  // numerator / (ticksPerSecond × denominator)⌉. A day of refreshes is 2.2e12 ticks, times a
  // numerator of at most a million still well inside 64 bits.
  const uint64_t before = refreshes * machine::ticksPerRefresh * rate.numerator;
  const uint64_t second = machine::ticksPerSecond * rate.denominator;
  // Rounded up because frame 0 lies at moment zero: half a frame's time holds one frame, exactly
  // one still holds one, and one and a half hold two.
  return (before + second - 1) / second;
}

uint64_t Recorder::FramesThrough(uint64_t index) const { return FramesBefore(rate_, index + 1); }

void Recorder::Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) {
  ThrowIfStopped();
  nextRefresh_ = refresh + 1;
  if (span_.to && MomentOf(refresh) >= *span_.to) {
    // Set before the throw, so that Complete tells this stop from an early one.
    complete_ = true;
    throw machine::ProgramStop{0};
  }
  Consider(vga, refresh);
}

void Recorder::ProgramEnded(const machine::Vga& vga, machine::Tick now, int) {
  const machine::Tick end = std::min(now + span_.tail, span_.to.value_or(std::numeric_limits<machine::Tick>::max()));
  for (uint64_t refresh = nextRefresh_; MomentOf(refresh) < end; ++refresh) {
    ThrowIfStopped();
    Consider(vga, refresh);
  }
  complete_ = true;
}

void Recorder::Consider(const machine::Vga& vga, uint64_t refresh) {
  if (MomentOf(refresh) < span_.from) return;
  if (!firstRefresh_) firstRefresh_ = refresh;
  const uint64_t due = FramesThrough(refresh - *firstRefresh_);
  // This return must stay ahead of TakeChanges: a change noted in shown_ without a new picture
  // would be missed at the next frame.
  if (due == framesDue_) return;  // no frame's moment falls in this refresh
  const bool cursorVisible = CursorVisibleAt(refresh);
  bool changed = TakeChanges(vga, cursorVisible);
  if (changed) {
    TakePicture(vga, cursorVisible, picture_);
    ++framesRendered_;
  }
  // With 4 frames done and 6 due after a change, frame 4 goes out as changed and frame 5 as a
  // repeat.
  for (; framesDue_ < due; ++framesDue_, changed = false) {
    sink_.WriteFrame(picture_, changed);
    ++framesWritten_;
  }
  if (progress_) progress_->Update(MomentOf(refresh));
}

bool Recorder::TakeChanges(const machine::Vga& vga, bool cursorVisible) {
  bool changed = !shown_.valid || shown_.mode != vga.Mode() || shown_.dac != vga.Dac();
  shown_.valid = true;
  shown_.mode = vga.Mode();
  shown_.dac = vga.Dac();
  if (!vga.InTextMode()) {
    const auto pixels = vga.Pixels();
    if (changed || !std::equal(pixels.begin(), pixels.end(), shown_.pixels.begin())) {
      std::copy(pixels.begin(), pixels.end(), shown_.pixels.begin());
      changed = true;
    }
    return changed;
  }
  const machine::TextScreen& text = vga.Text();
  // The scan covers the whole screen even after a difference: a cell left stale would count as a
  // change again next time.
  for (int row = 0; row < machine::TextScreen::rows; ++row) {
    for (int column = 0; column < machine::TextScreen::columns; ++column) {
      const machine::TextCell& cell = text.Cell(row, column);
      machine::TextCell& kept = shown_.cells[static_cast<std::size_t>(row * machine::TextScreen::columns + column)];
      if (kept.character != cell.character || kept.attribute != cell.attribute) {
        kept = cell;
        changed = true;
      }
    }
  }
  if (shown_.cursorRow != text.CursorRow() || shown_.cursorColumn != text.CursorColumn() ||
      shown_.cursorVisible != cursorVisible) {
    shown_.cursorRow = text.CursorRow();
    shown_.cursorColumn = text.CursorColumn();
    shown_.cursorVisible = cursorVisible;
    changed = true;
  }
  return changed;
}

}  // namespace host
