// The terminal front end: the show in real time in the terminal on standard output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/picture/dac_colours.h"
#include "host/player/player.h"
#include "host/terminal/cell_encoder.h"
#include "host/terminal/half_block_canvas.h"
#include "host/terminal/terminal_keys.h"
#include "host/terminal/terminal_screen.h"
#include "machine/front_end.h"
#include "host/pacing/pacer.h"

namespace host::terminal {

// Draws mode 13h in the alternate screen with half-block cells, scaled to the terminal and
// following its size, at the wall clock's pace. A refresh is dropped, not delayed, when its moment
// has already passed (the last frame took the terminal too long) or when the terminal has not yet
// taken the last frame. Text mode is the user's own screen: on the switch back to mode 03h the
// terminal is handed back, so the console's text appears there; a loop instead keeps the
// alternate screen and draws the text screen in it between passes. With a player connected, its
// keys are read from the terminal and its lines written over the picture.
class TerminalFrontEnd final : public machine::FrontEnd {
 public:
  TerminalFrontEnd(int fd, host::WallClock& clock, ColourDepth depth);

  void ConnectPlayer(Player& player) { player_ = &player; }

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
  void Draw(const machine::Vga& vga, bool cursorVisible);
  bool KeepsTheScreen() const;  // between the passes of a loop, the text screen stays in the picture

  // ---- the player's keys and lines, apart from the drawing ----
  void TakeKeys();  // may throw the player's RunAgain or ProgramStop
  // The refresh's picture held while the player is paused, redrawn when a line changes.
  void Hold(const machine::Vga& vga, uint64_t refresh);
  std::vector<std::string> CurrentOverlay();

  TerminalScreen screen_;
  TerminalKeys keys_;
  host::WallClock& clock_;
  std::optional<host::Pacer> pacer_;  // made afresh when the process continues after a stop
  bool repaint_ = false;                 // the screen may have been drawn over meanwhile
  bool measureNext_ = false;             // resized while held: measure at the next frame
  CellEncoder encoder_;
  PictureFit fit_;
  IndexedPicture picture_;  // the latest graphics picture drawn
  std::vector<Rgb> canvas_;
  std::string output_;
  Counts counts_;
  Player* player_ = nullptr;
  uint64_t pacingEpoch_ = 0;
  std::vector<std::string> overlay_;  // the lines written over the latest frame
};

}  // namespace host::terminal
