// The user's terminal while the picture is drawn in it: the alternate screen, the hidden cursor and
// the echo, handed back on every ending.
#pragma once

#include <optional>
#include <string_view>

#include "host/posix/fatal_signals.h"
#include "host/terminal/half_block_canvas.h"

namespace host::terminal {

// Owns what the picture changes in the terminal on `fd` (standard output) and gives it back: when
// Leave is called, when the object is destroyed (a normal end, an exception), and on each of the
// program's fatal signals and SIGABRT that ends it: a claim of the fatal signals' table
// (host/posix/fatal_signals.h), newer than the abrupt ending's, so the terminal comes back first.
// Ctrl-Z (SIGTSTP) hands the terminal back before the process stops; the next frame takes it
// again. While it is up, keys arrive one at a time without echo (terminal_keys.h) for the player
// to read; Ctrl-C and Ctrl-Z keep their signals. Only one screen exists at a time, since the
// state the handlers read is the process's.
class TerminalScreen {
 public:
  explicit TerminalScreen(int fd);  // throws host::HostError if fd is no terminal
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // The most cells drawn on: a terminal that says it is larger (up to 65,535 × 65,535) is drawn
  // on in its top-left corner this large. Twice the 320 × 200 picture each way is as fine as the
  // half blocks need, and the cells of a larger one would not fit in memory.
  static constexpr int largestColumns = 640, largestRows = 400;
  struct Size {
    int columns = 80, rows = 24;  // at most largestColumns × largestRows
    CellShape cell;
    int pixelWidth = 0, pixelHeight = 0;  // those cells in pixels, 0 when the terminal does not say
  };
  Size Measure() const;

  // The alternate screen, cleared, with the cursor hidden, automatic margins off, and typed keys
  // neither echoed (so they do not land in the picture) nor held back to the end of a line.
  // Enter is a no-op while in it.
  void Enter();
  // Back to the user's screen and cursor, as they were at Enter. A no-op when not in it.
  void Leave();
  bool InAlternateScreen() const;

  // Bytes sent first whenever the terminal is handed back, from a signal handler too: what takes a
  // picture away that leaving the alternate screen would not (at most 64 bytes; empty for none).
  static void SetPictureRemoval(std::string_view bytes);

  // True when a write would not have to wait for the terminal to take earlier output.
  bool Writable() const;
  // Writes all of `bytes`; a Ctrl-Z waits until it is done, so the stop never cuts a frame.
  void Write(std::string_view bytes);

  // Since the last call: the terminal changed size (SIGWINCH)...
  static bool TakeResize();
  // ...or the process was stopped and continued, so the screen may have been drawn over.
  static bool TakeRepaint();

 private:
  int fd_;
  std::optional<posix::SignalClaim> endings_;  // made once the state it gives back is set
};

}  // namespace host::terminal
