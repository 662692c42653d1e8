// The player: the program run on a fresh machine for each pass, and run again from its start flat
// out to reach any refresh, which is how it seeks, steps back, starts at --from and loops. The
// show is deterministic, so a refresh reached again is exactly the refresh a run started there shows.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/pacing/pacer.h"
#include "host/picture/indexed_picture.h"
#include "host/player/driver.h"
#include "host/player/key_queue.h"
#include "host/player/player_key.h"
#include "machine/front_end.h"
#include "machine/host.h"
#include "machine/machine.h"

namespace host {

// The program the player runs: its entry, and what puts its static state back as a fresh load
// has it before a pass that is not the process's first.
struct Program {
  void (*entry)();
  void (*reset)();
};

struct PlayerSettings {
  machine::Settings machine;
  machine::Tick from = 0;  // the moment of virtual time the first pass is shown from
  bool fromAsked = false;  // --from was given: a moment past the end is an error
  bool loop = false;       // when the program ends, run it again (not when it was quit or broken)
  // Something takes every frame as the machine makes it (a capture, a recording): the keys that
  // would make it run again, wait or change pace are refused.
  bool framesTaken = false;
};

// Thrown out of a pass to start the program again (a seek); the player catches it.
struct RunAgain {};

// Runs the passes, and drives the one front end a person watches (the window, the terminal, the
// page, a real-time headless run): at each refresh it decides whether the driver draws, skips or
// holds, composes the lines over the picture and the title, and takes every key from one queue,
// its own for itself and the rest for the PC's keyboard.
class Player {
 public:
  // `frontEnds` (a capture, a recording, the hash list) see every pass, before `driver`, when
  // given; `clock` times the messages and the final screen. All of them, and `host`, outlive the
  // player.
  Player(PlayerSettings settings, machine::Host& host, std::vector<machine::FrontEnd*> frontEnds, WallClock& clock,
         Driver* driver = nullptr);
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Runs passes until the program ends (its exit code), a key quits (255 during the show, the
  // show's own code after it), a front end stops it, or a host error. `onPass` is given each
  // pass's machine before it runs.
  int Play(Program program, const std::function<void(machine::Machine&)>& onPass = {});

  // What the machine's display reaches the driver through, last among a pass's front ends; a
  // test hands it refreshes of its own.
  machine::FrontEnd& Screen() { return screen_; }
  // The next key passed on to the PC, asked whenever its keyboard BIOS finds its buffer empty:
  // the front ends' keys that are not the player's, then the host's own (a terminal's typed bytes).
  std::optional<uint16_t> PendingPcKey();

  // ---- the pass's state, for a front end that runs the protocol itself (a test's script) ----
  // Before the seek's refresh: the pass runs flat out, and nothing waits or draws.
  bool CatchingUp(uint64_t refresh) const { return refresh < target_; }
  bool Paused() const { return paused_; }
  // Paused, with no step asked: keep the picture, wait for keys.
  bool Holding() const { return paused_ && !stepping_; }
  // A refresh was put on the screen: a step asked is done once it reaches the step's refresh.
  void Shown(uint64_t refresh);
  // Acts on a key: may throw RunAgain (a seek) or machine::ProgramStop (quit).
  void Press(PlayerKey key);
  // Runs the show again to `refresh` (a place chosen on a seek bar): throws RunAgain, or refuses
  // while every frame is taken.
  void SeekAsked(uint64_t refresh);
  // "tarvolink - 0:12 - paused - speed 140.2 frames a second": the driver's title.
  std::string Title() const;

  machine::Tick FrameTicks() const { return frameTicks_; }
  uint64_t Passes() const { return passes_; }

 private:
  // First among the machine's front ends: keeps the player's view of the pass current.
  class PassWatch final : public machine::FrontEnd {
   public:
    explicit PassWatch(Player& player) : player_(player) {}
    void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) override;
    void ProgramEnded(const machine::Vga& vga, machine::Tick now, int exitCode) override;

   private:
    Player& player_;
  };
  // Last among them: the refresh protocol, on the driver.
  class DriverScreen final : public machine::FrontEnd {
   public:
    explicit DriverScreen(Player& player) : player_(player) {}
    void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) override;
    void ModeSet(const machine::Vga& vga, machine::Tick now) override;
    void ScreenWritten(const machine::Vga& vga, machine::Tick now) override;
    void ProgramEnded(const machine::Vga& vga, machine::Tick now, int exitCode) override;

   private:
    Player& player_;
  };
  // The machine's host for a pass: the player's, with the keys the player passes on first.
  class PassHost final : public machine::Host {
   public:
    explicit PassHost(Player& player) : player_(player) {}
    platform::TimeOfDay LocalTime() override { return player_.host_.LocalTime(); }
    void EchoConsole(std::string_view text) override { player_.host_.EchoConsole(text); }
    void WriteStandardOutput(std::string_view text) override { player_.host_.WriteStandardOutput(text); }
    std::optional<uint16_t> PendingKey() override { return player_.PendingPcKey(); }

   private:
    Player& player_;
  };

  [[noreturn]] void SeekTo(uint64_t refresh);
  void Say(std::string message, std::chrono::milliseconds howLong = std::chrono::seconds(2));
  uint64_t Current() const;  // the refresh the user sees
  // The chapters' refreshes hold at the default speed alone.
  bool ChaptersPlaced() const { return frameTicks_ == machine::ticksPerRefresh; }
  std::size_t CurrentChapter() const;

  // ---- the refresh protocol (player_screen.cpp) ----
  void DriveRefresh(const machine::Vga& vga, uint64_t refresh);
  void Hold(const machine::Vga& vga, uint64_t refresh);  // paused: the picture kept, keys taken
  void HoldFinalScreen(const machine::Vga& vga, FinalScreen final);
  // Takes the driver's keys; true when one ends the final screen's wait.
  bool TakeKeys();
  void Draw(const machine::Vga& vga, uint64_t refresh);  // the refresh's picture, its cursor blinking
  void DrawIfChanged(const machine::Vga& vga, uint64_t refresh);
  void ShowStatus();
  // The lines over the picture now: "paused", the speed, a note, the keys.
  std::vector<std::string> Lines();
  std::vector<std::string> OverlayLines(WallClock::Time now);
  std::optional<WallClock::Time> OverlayChangesAt() const;
  std::chrono::milliseconds WaitBefore(std::optional<WallClock::Time> moment) const;

  PlayerSettings settings_;
  machine::Host& host_;
  std::vector<machine::FrontEnd*> frontEnds_;
  WallClock& clock_;
  Driver* driver_;
  PassWatch watch_{*this};
  bool breakToHandOn_ = false;  // a Ctrl-Break from before the first pass, for its program
  DriverScreen screen_{*this};
  PassHost passHost_{*this};
  machine::Machine* machine_ = nullptr;  // the pass running
  machine::Tick frameTicks_;
  uint64_t passes_ = 0;
  uint64_t target_ = 0;   // the refresh a seek runs flat out to
  uint64_t reached_ = 0;  // the pass's latest refresh
  bool paused_ = false;
  bool stepping_ = false;
  bool stepped_ = false;  // paused, a step since: the line names the refresh
  uint64_t stepTo_ = 0;   // the refresh a step shows
  bool ended_ = false;
  int exitCode_ = 0;
  bool quit_ = false;
  bool firstPass_ = true;
  bool breakNoted_ = false;
  bool breakBetweenPasses_ = false;  // Ctrl-Break while a loop's final screen was up
  bool helpShown_ = false;
  std::string message_;
  WallClock::Time messageUntil_{};
  WallClock::Time helpUntil_{};

  // ---- the driver's side ----
  KeyQueue keys_;
  std::deque<uint16_t> pcKeys_;  // passed on, not yet in the BIOS buffer
  bool afresh_ = true;           // real time starts again at the next refresh paced
  bool shows_ = true;            // the driver shows the VGA's mode
  std::optional<FinalScreen> final_;  // the final screen is up
  IndexedPicture picture_;       // the latest drawn
  bool cursorDrawn_ = false;     // in it
  std::vector<std::string> drawnLines_;
  std::string titleShown_;
  bool pausedShown_ = false;
  bool statusShown_ = false;
};

// The time of day `ticks` of virtual time after `start`, past midnight into the next day.
platform::TimeOfDay TimeOfDayAfter(platform::TimeOfDay start, machine::Tick ticks);

// m:ss.s of virtual time, as the title and the messages say it.
std::string ShowTime(machine::Tick ticks);
// m:ss.hh, as a step says it: refreshes are 14 ms apart, so tenths would repeat.
std::string ShowTimeToTheHundredth(machine::Tick ticks);

}  // namespace host
