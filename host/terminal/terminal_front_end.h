// The terminal front end: the show in real time in the terminal on standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/picture/dac_colours.h"
#include "host/terminal/cell_encoder.h"
#include "host/terminal/half_block_canvas.h"
#include "host/terminal/terminal_screen.h"
#include "machine/front_end.h"
#include "host/pacing/pacer.h"

namespace host::terminal {

// Draws mode 13h in the alternate screen with half-block cells, scaled to the terminal and
// following its size, at the wall clock's pace. A refresh is dropped, not delayed, when its moment
// has already passed (the last frame took the terminal too long) or when the terminal has not yet
// taken the last frame. Text mode is the user's own screen: on the switch back to mode 03h the
// terminal is handed back, so the console's text appears there.
class TerminalFrontEnd final : public machine::FrontEnd {
 public:
  TerminalFrontEnd(int fd, host::WallClock& clock, ColourDepth depth);

  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) override;
  void ModeSet(const machine::Vga& vga, machine::Tick now) override;
  void ProgramEnded(const machine::Vga& vga, machine::Tick now, int exitCode) override;

  struct Counts {
    uint64_t drawn = 0;    // refreshes drawn (a frame with no changed cell writes nothing)
    uint64_t dropped = 0;  // refreshes in graphics mode that were not drawn
    uint64_t bytes = 0;    // bytes written for the picture
  };
  const Counts& Statistics() const { return counts_; }

 private:
  void Draw(const machine::Vga& vga);

  TerminalScreen screen_;
  host::WallClock& clock_;
  std::optional<host::Pacer> pacer_;  // made afresh when the process continues after a stop
  bool repaint_ = false;                 // the screen may have been drawn over meanwhile
  CellEncoder encoder_;
  PictureFit fit_;
  IndexedPicture picture_;  // the latest graphics picture drawn
  std::vector<Rgb> canvas_;
  std::string output_;
  Counts counts_;
};

}  // namespace host::terminal
