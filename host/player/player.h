// The player: the program run on a fresh machine for each pass, and run again from its start flat
// out to reach any refresh, which is how it seeks, steps back, starts at --from and loops. The
// show is deterministic, so a refresh reached again is exactly the refresh a run started there shows.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/pacing/pacer.h"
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
  bool loop = false;       // when the program ends, run it again (not when it was quit)
  // Something takes every frame as the machine makes it (a capture, a recording): the keys that
  // would make it run again, wait or change pace are refused.
  bool framesTaken = false;
};

// Thrown out of a pass to start the program again (a seek); the player catches it.
struct RunAgain {};

// The front ends ask the player, at each refresh, whether to wait and draw (not while it runs
// flat out to a seek's refresh), whether to hold the picture (paused), and give it the keys.
class Player {
 public:
  // `frontEnds` (the window or the terminal, a capture) see every pass; `clock` times the
  // messages. Both, and `host`, outlive the player.
  Player(PlayerSettings settings, machine::Host& host, std::vector<machine::FrontEnd*> frontEnds, WallClock& clock);

  // Runs passes until the program ends (its exit code), a key quits (255 during the show, the
  // show's own code after it), a front end stops it, or a host error. `onPass` is given each
  // pass's machine before it runs.
  int Play(Program program, const std::function<void(machine::Machine&)>& onPass = {});

  // ---- for the front ends, during a pass ----
  // Before the seek's refresh: the pass runs flat out, and a front end neither waits nor draws.
  bool CatchingUp(uint64_t refresh) const { return refresh < target_; }
  // Changes whenever real-time pacing starts afresh (a seek arrived, play resumed): a front end
  // that sees it change anchors its pacing again.
  uint64_t PacingEpoch() const { return epoch_; }
  bool Paused() const { return paused_; }
  // Paused, with no step asked: keep the picture, wait for keys.
  bool Holding() const { return paused_ && !stepping_; }
  // A refresh was put on the screen.
  void Shown(uint64_t refresh);
  // Acts on a key: may throw RunAgain (a seek) or machine::ProgramStop (quit).
  void Press(PlayerKey key);
  bool ProgramEnded() const { return ended_; }
  bool Looping() const { return settings_.loop; }
  bool HelpShown() const { return helpShown_; }

  // The host's lines over the picture at `now` ("paused", the speed, the keys, a note), never
  // part of the picture itself; and when they next change by themselves (a message runs out).
  std::vector<std::string> OverlayLines(WallClock::Time now);
  std::optional<WallClock::Time> OverlayChangesAt() const;
  // "intro - 0:12.3 - paused - speed 140.2 frames a second": the window's title.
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

  [[noreturn]] void SeekTo(uint64_t refresh);
  void Say(std::string message, std::chrono::milliseconds howLong = std::chrono::seconds(2));
  uint64_t Current() const;  // the refresh the user sees

  PlayerSettings settings_;
  machine::Host& host_;
  std::vector<machine::FrontEnd*> frontEnds_;
  WallClock& clock_;
  PassWatch watch_{*this};
  machine::Machine* machine_ = nullptr;  // the pass running
  machine::Tick frameTicks_;
  uint64_t passes_ = 0;
  uint64_t target_ = 0;   // the refresh a seek runs flat out to
  uint64_t reached_ = 0;  // the pass's latest refresh
  uint64_t epoch_ = 0;
  bool paused_ = false;
  bool stepping_ = false;
  bool ended_ = false;
  int exitCode_ = 0;
  bool quit_ = false;
  bool firstPass_ = true;
  bool breakNoted_ = false;
  bool helpShown_ = false;
  std::string message_;
  WallClock::Time messageUntil_{};
  WallClock::Time helpUntil_{};
};

// The time of day `ticks` of virtual time after `start`, past midnight into the next day.
platform::TimeOfDay TimeOfDayAfter(platform::TimeOfDay start, machine::Tick ticks);

// m:ss.s of virtual time, as the title and the messages say it.
std::string ShowTime(machine::Tick ticks);

}  // namespace host
