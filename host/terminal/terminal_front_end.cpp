// Pacing, dropping and drawing the refreshes in the terminal; the hand-back in text mode.
#include "host/terminal/terminal_front_end.h"

#include <charconv>
#include <chrono>
#include <utility>

#include "host/picture/indexed_picture.h"

namespace host::terminal {

namespace {

// A terminal that takes up to this long for one frame (a slow link) keeps real time by dropping
// the refreshes it missed; a longer stall (a suspended laptop) moves the pacing on instead, and so
// does a stop and continue (Ctrl-Z, fg), however short.
constexpr std::chrono::milliseconds longestCatchUp{1000};
// How long the terminal has to answer the queries: long enough for a slow link.
constexpr std::chrono::milliseconds answerLimit{1000};

constexpr std::string_view beginFrame = "\x1b[?2026h";
constexpr std::string_view endFrame = "\x1b[?2026l";
// The whole screen black (colour 16 is black in every 256-colour terminal), the colours reset.
constexpr std::string_view blackScreen = "\x1b[48;5;16m\x1b[2J\x1b[0m";

void AppendNumber(std::string& out, int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

bool PixelSizeKnown(const TerminalScreen::Size& size, const TerminalReport& report) {
  return (size.pixelWidth > 0 && size.pixelHeight > 0) || report.cellSize || report.textArea;
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(int fd, host::WallClock& clock, TerminalSettings settings)
    : screen_(fd),
      clock_(clock),
      pacer_(std::in_place, clock, longestCatchUp),
      graphics_(settings.graphics),
      filter_(settings.filter),
      encoder_(settings.colours),
      sixel_(assumedColourRegisters) {
  if (graphics_ != TerminalGraphics::blocks) {
    report_ = DetectTerminal(fd, answerLimit);
    graphics_ = ChooseGraphics(graphics_, report_, PixelSizeKnown(screen_.Measure(), report_));
    if (report_.textArea && !report_.cellSize) {
      // The text area as it is now, in cells: after a resize the cell keeps its size.
      const TerminalScreen::Size cells = screen_.Measure();
      report_.cellSize = Size{report_.textArea->width / cells.columns, report_.textArea->height / cells.rows};
    }
    sixel_ = SixelEncoder(report_.colourRegisters.value_or(assumedColourRegisters));
  }
  TerminalScreen::SetPictureRemoval(graphics_ == TerminalGraphics::kitty ? kittyRemoval : std::string_view{});
}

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
  TakePicture(vga, false, picture_);
  output_.clear();
  if (graphics_ == TerminalGraphics::blocks) {
    DrawCells(measure, repaint);
  } else {
    DrawPixels(measure, repaint);
  }
  if (!output_.empty()) screen_.Write(output_);
  ++counts_.drawn;
  counts_.bytes += output_.size();
}

void TerminalFrontEnd::DrawCells(bool measure, bool repaint) {
  if (measure) {
    const TerminalScreen::Size size = screen_.Measure();
    fit_ = FitPicture(size.columns, size.rows, size.cell);
    encoder_.Reset(size.columns, size.rows);
  } else if (repaint) {
    encoder_.Reset(fit_.columns, fit_.rows);
  }
  DrawOnCanvas(picture_, fit_, canvas_);
  encoder_.Encode(canvas_, output_);
}

PixelArea TerminalFrontEnd::MeasurePixels() const {
  const TerminalScreen::Size size = screen_.Measure();
  PixelArea area{size.columns, size.rows, assumedCell, std::nullopt};
  if (size.pixelWidth >= size.columns && size.pixelHeight >= size.rows) {
    area.cell = Size{size.pixelWidth / size.columns, size.pixelHeight / size.rows};
  } else if (report_.cellSize) {
    area.cell = *report_.cellSize;
  }
  if (graphics_ == TerminalGraphics::sixel) area.largestImage = report_.largestSixel;
  return area;
}

void TerminalFrontEnd::DrawPixels(bool measure, bool repaint) {
  const bool sixel = graphics_ == TerminalGraphics::sixel;
  if (measure || repaint) {
    // A sixel image that reaches the last row scrolls the screen: that row stays empty.
    placement_ = PlacePicture(MeasurePixels(), sixel ? 1 : 0, sixel);
    output_ += blackScreen;
    shownValid_ = false;
  }
  if (shownValid_ && picture_ == shownPicture_) return;
  shownPicture_ = picture_;
  shownValid_ = true;
  if (placement_.size.width == 0) return;

  DrawPixelImage(picture_, filter_, placement_.size, image_);
  output_ += beginFrame;
  output_ += "\x1b[";
  AppendNumber(output_, placement_.row + 1);
  output_ += ';';
  AppendNumber(output_, placement_.column + 1);
  output_ += 'H';
  if (sixel) {
    sixel_.Encode(image_, output_);
  } else {
    kitty_.Encode(image_, placement_.xOffset, placement_.yOffset, output_);
  }
  output_ += endFrame;
}

}  // namespace host::terminal
