// The terminal front end: the show in real time in the terminal on standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "host/pacing/pacer.h"
#include "host/picture/dac_colours.h"
#include "host/picture/scaler.h"
#include "host/player/driver.h"
#include "host/terminal/cell_encoder.h"
#include "host/terminal/half_block_canvas.h"
#include "host/terminal/kitty_encoder.h"
#include "host/terminal/pixel_image.h"
#include "host/terminal/sixel_encoder.h"
#include "host/terminal/terminal_detection.h"
#include "host/terminal/terminal_graphics.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_screen.h"
#include "machine/text_screen.h"

namespace host::terminal {

// How the terminal draws: the graphics asked for (automatic asks the terminal, in the
// constructor, for at most a second), the picture scale for pixels, and the colours of cells.
struct TerminalSettings {
  ColourDepth colours = ColourDepth::Direct;
  TerminalGraphics graphics = TerminalGraphics::blocks;
  Scale scale = Scale::nearest;
  bool loop = false;  // the player loops: between passes the text screen stays in the picture
};

// Draws mode 13h in the alternate screen, scaled to the terminal and following its size, at the
// wall clock's pace: as half-block cells, or as one sixel or kitty image a refresh at the
// terminal's pixel size. A refresh is dropped, not delayed, when its moment has already passed
// (the last frame took the terminal too long) or when the terminal has not yet taken the last
// frame. Text mode is the user's own screen: on the switch back to mode 03h the picture is taken
// away and the terminal handed back, so the console's text appears there; a loop instead keeps
// the alternate screen and shows the text screen in it between passes as text, the cursor at the
// text cursor, where the console's echo lands. The player's keys are read
// from the terminal and its lines written over the picture, in cells.
class TerminalFrontEnd final : public Driver {
 public:
  TerminalFrontEnd(int fd, host::WallClock& clock, TerminalSettings settings);
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd(int fd, host::WallClock& clock, ColourDepth depth)
      : TerminalFrontEnd(fd, clock, TerminalSettings{depth, TerminalGraphics::blocks, Scale::nearest}) {}

  bool Pace(uint64_t refresh, bool afresh) override;
  void Wait(std::chrono::milliseconds longest) override { keys_.Wait(longest); }
  void Draw(const IndexedPicture& picture, std::span<const std::string> lines) override;
  bool NeedsRedraw() override;
  bool Shows(const machine::Vga& vga) override;
  void ReadKeys(KeyQueue& queue) override;
  std::optional<FinalScreen> ProgramEnded(const machine::Vga& vga, int exitCode) override;

  // What the picture is drawn with: never automatic.
  TerminalGraphics Graphics() const { return graphics_; }

  struct Counts {
    uint64_t drawn = 0;    // refreshes drawn (a frame with nothing changed writes nothing)
    uint64_t dropped = 0;  // refreshes in graphics mode that were not drawn
    uint64_t bytes = 0;    // bytes written for the picture
  };
  const Counts& Statistics() const { return counts_; }

 private:
  void DrawPicture(const IndexedPicture& picture, std::span<const std::string> lines, bool measure, bool repaint);
  void DrawCells(bool measure, bool repaint);
  // True when the terminal was sent a new image (the cells over it were drawn over).
  bool DrawPixels(bool measure, bool repaint);
  PixelArea MeasurePixels() const;
  void HandBack();  // the terminal as it was, no answer left waiting on its input
  // A loop's text screen as text, with `lines` over it; `redraw`: whatever the terminal shows.
  void DrawText(std::span<const std::string> lines, bool redraw);
  // `lines` in cells over the picture, as this frame's.
  void WriteOverlay(std::span<const std::string> lines, int columns, int rows);

  TerminalScreen screen_;
  TerminalKeys keys_;
  host::WallClock& clock_;
  std::optional<host::Pacer> pacer_;  // made afresh when the process continues after a stop
  bool repaint_ = false;              // the screen may have been drawn over meanwhile
  bool measureNext_ = false;          // resized while held: measure at the next frame
  TerminalReport report_;             // what the terminal answered, when it was asked
  TerminalGraphics graphics_;
  Scale scale_;
  bool loop_;
  IndexedPicture picture_;  // the latest graphics picture drawn
  std::string output_;
  Counts counts_;
  std::vector<std::string> overlayLines_;  // the lines handed over with the latest frame
  std::vector<std::string> overlay_;       // the rows they took, wrapped to the terminal's width

  // Text mode in a loop.
  std::optional<machine::TextScreen> text_;  // the text screen, while the VGA shows it
  bool textShown_ = false;                   // the terminal shows the text screen, not a picture
  std::string shownText_;                    // its characters, cursor and size when last drawn

  // Half blocks.
  CellEncoder encoder_;
  PictureFit fit_;
  std::vector<Rgb> canvas_;

  // Pixels.
  PixelPlacement placement_;
  TerminalScreen::Size textArea_;  // the terminal in cells, as last measured
  IndexedPicture shownPicture_;  // what the terminal shows, so an unchanged refresh writes nothing
  bool shownValid_ = false;
  PixelImage image_;
  SixelEncoder sixel_;
  KittyEncoder kitty_;
};

// The sixel colour registers used when the terminal does not say.
inline constexpr int assumedColourRegisters = 256;
// A cell's size in pixels when neither the terminal's size nor its answers give one.
inline constexpr Size assumedCell{8, 16};

}  // namespace host::terminal
