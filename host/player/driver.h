// What a front end is to the player: a driver that shows the picture it is handed with the lines
// over it, reads its keys into the one queue, waits, keeps real time and sets its title. Whether a
// refresh is drawn, skipped or held, what the lines say and what the keys do is the player's.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/picture/indexed_picture.h"
#include "host/picture/scale.h"
#include "host/player/key_help.h"
#include "host/player/key_queue.h"
#include "machine/vga.h"

namespace host {

// How a driver keeps the program's final screen up, its cursor blinking, while the player's keys
// still work (a seek runs the program again, the quit keys end it).
struct FinalScreen {
  std::optional<std::chrono::milliseconds> longest;  // nothing: until a key ends it
  bool anyKeyEnds = false;  // a key that is not the player's, Ctrl-Break or closing ends it
  std::string_view line;    // said over it, after the player's lines
};

// Called by the player from the program's own thread, only while a pass runs. A driver may throw
// its own exception to stop the run (a picture it cannot show).
class Driver {
 public:
  virtual ~Driver() = default;

  // At refresh number `refresh` (not while the player runs flat out to a seek): sleeps until its
  // wall-clock moment, and says whether to draw it (false: it is dropped, its moment passed or a
  // newer one is due). `afresh`: real time starts again here (the first, after a seek or a pause).
  virtual bool Pace(uint64_t refresh, bool afresh) = 0;
  // Sleeps until a key may be waiting, for `longest` at most (a driver may wait less).
  virtual void Wait(std::chrono::milliseconds longest) = 0;

  // Puts `picture` on the screen with `lines` over it (none: the picture alone).
  virtual void Draw(const IndexedPicture& picture, std::span<const std::string> lines) = 0;
  // The screen lost what it showed (exposed, resized): draw again even though nothing changed.
  virtual bool NeedsRedraw() { return false; }
  // The player's state in one line ("tarvolink - 0:12 - paused"), and whether it is paused.
  virtual void ShowStatus(std::string_view title, bool paused) { (void)title, (void)paused; }

  // The refresh the player stands at, whenever it draws or passes a refresh by: a seek bar's place.
  virtual void ShowMoment(uint64_t refresh) { (void)refresh; }

  // Whether the driver shows the VGA's mode at all, asked at each refresh and mode switch. A mode
  // it does not show runs on unpaced and unread (the terminal gives text mode back to its user).
  virtual bool Shows(const machine::Vga& vga) { (void)vga; return true; }
  // Every key read since the last call, into `queue`; never waits.
  virtual void ReadKeys(KeyQueue& queue) { (void)queue; }
  // Draws with the next scale from now on (nearest, sharp, crt, then nearest again) and says which;
  // nothing for a driver whose picture has one scale.
  virtual std::optional<Scale> NextScale() { return std::nullopt; }
  // A line to say over the picture for a while, taken once after each read of the keys: what one
  // of the driver's own keys did (the screenshot's file).
  virtual std::optional<std::string> TakeNote() { return std::nullopt; }
  // The keys of the driver's own that the help lists after the player's.
  virtual std::optional<KeyScope> OwnKeys() const { return std::nullopt; }
  // The keys that quit at once here, as the player's lines name them ("Esc or q quits now").
  virtual std::string_view QuitKeys() const { return "Esc or q"; }

  // The program ended with `exitCode`: how its final screen stays up, or nothing when it does not.
  virtual std::optional<FinalScreen> ProgramEnded(const machine::Vga& vga, int exitCode) {
    (void)vga, (void)exitCode;
    return std::nullopt;
  }
};

}  // namespace host
