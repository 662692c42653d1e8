// The player's passes, its keys and what it says on the screen.
#include "host/player/player.h"

#include <cstdio>

#include "host/host_error.h"
#include "host/player/chapters.h"
#include "host/player/key_help.h"
#include "host/player/speed_steps.h"

namespace host {

namespace {

constexpr uint64_t seekRefreshes = 5 * machine::refreshRateNumerator / machine::refreshRateDenominator;  // 5 s
constexpr auto helpDuration = std::chrono::seconds(8);
// PgUp this far into a chapter goes back to its start; nearer its start, to the chapter before.
constexpr uint64_t chapterRestartRefreshes = 3 * machine::refreshRateNumerator / machine::refreshRateDenominator;

constexpr int breakExitCode = 255;
constexpr std::string_view breakNote = "Ctrl-Break: acted on after the credit line; ";  // then the quit keys
constexpr std::string_view refusedWhileTaken = "not while every frame is recorded";
constexpr std::string_view chaptersAtDefaultSpeed = "chapters: at the default speed only";

// Seconds to `decimals` places (at most 9), cut rather than rounded: an end is never said later
// than it is. Eight places tell any two ticks apart.
std::string SecondsCut(machine::Tick ticks, int decimals) {
  uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  std::string fraction = std::to_string(ticks % machine::ticksPerSecond * scale / machine::ticksPerSecond);
  fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
  return std::to_string(ticks / machine::ticksPerSecond) + "." + fraction + " s";
}

// "--from F is past the end, which ends at E" with F and E told apart: to the hundredth, or to as
// many places as it takes when --from is just past the end.
std::string PastTheEnd(machine::Tick from, machine::Tick end, machine::Tick frameTicks) {
  int decimals = 2;
  while (decimals < 8 && SecondsCut(from, decimals) == SecondsCut(end, decimals)) ++decimals;
  // At another speed the show ends at another moment of virtual time: the line says which speed.
  const std::string speed = frameTicks == machine::ticksPerRefresh ? "" : " at " + SpeedText(frameTicks);
  return "nothing to show: --from " + SecondsCut(from, decimals) + " is past the end of the show, which" + speed +
         " ends at " + SecondsCut(end, decimals) + " of virtual time";
}

}  // namespace

platform::TimeOfDay TimeOfDayAfter(platform::TimeOfDay start, machine::Tick ticks) {
  constexpr uint64_t hundredthsADay = 24ULL * 60 * 60 * 100;
  const uint64_t startHundredths =
      ((start.hours * 60ULL + start.minutes) * 60ULL + start.seconds) * 100ULL + start.hundredths;
  const uint64_t at = (startHundredths + ticks / (machine::ticksPerSecond / 100)) % hundredthsADay;
  return platform::TimeOfDay{static_cast<uint8_t>(at / 360000), static_cast<uint8_t>(at / 6000 % 60),
                             static_cast<uint8_t>(at / 100 % 60), static_cast<uint8_t>(at % 100)};
}

std::string ShowTime(machine::Tick ticks) {
  const uint64_t tenths = ticks / (machine::ticksPerSecond / 10);
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%llu", static_cast<unsigned long long>(tenths / 600),
                static_cast<unsigned long long>(tenths / 10 % 60), static_cast<unsigned long long>(tenths % 10));
  return text;
}

std::string ShowTimeToTheHundredth(machine::Tick ticks) {
  const uint64_t hundredths = ticks / (machine::ticksPerSecond / 100);
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", static_cast<unsigned long long>(hundredths / 6000),
                static_cast<unsigned long long>(hundredths / 100 % 60), static_cast<unsigned long long>(hundredths % 100));
  return text;
}

Player::Player(PlayerSettings settings, machine::Host& host, std::vector<machine::FrontEnd*> frontEnds,
               WallClock& clock, Driver* driver)
    : settings_(std::move(settings)),
      host_(host),
      frontEnds_(std::move(frontEnds)),
      clock_(clock),
      driver_(driver),
      frameTicks_(settings_.machine.frameTicks),
      target_(settings_.from / machine::ticksPerRefresh + (settings_.from % machine::ticksPerRefresh != 0)) {
  // A notice from before this player is no pass's of its own: a press before the first pass is
  // handed on to the show, which raises the notice again. The press itself stays for the first
  // machine (Machine::PressedBeforeRun).
  machine::Keyboard::TakeBreakNotice();
}

int Player::Play(Program program, const std::function<void(machine::Machine&)>& onPass) {
  // Every pass runs at the same time of day, so that a seek comes back to the same show.
  if (!settings_.machine.fixedTime) settings_.machine.fixedTime = host_.LocalTime();
  for (;;) {
    if (passes_++ > 0) program.reset();
    machine::Settings settings = settings_.machine;
    settings.frameTicks = frameTicks_;
    std::vector<machine::FrontEnd*> attached{&watch_};
    attached.insert(attached.end(), frontEnds_.begin(), frontEnds_.end());
    if (driver_ != nullptr) attached.push_back(&screen_);
    machine::Machine pc(settings, attached, passHost_);
    machine_ = &pc;
    reached_ = 0;
    ended_ = false;
    final_.reset();
    if (onPass) onPass(pc);
    int exitCode = 0;
    try {
      exitCode = pc.Run(program.entry);
    } catch (const RunAgain&) {
      machine_ = nullptr;
      continue;
    } catch (const machine::ProgramStop& stop) {  // a key after the end
      machine_ = nullptr;
      return stop.exitCode;
    } catch (...) {
      machine_ = nullptr;
      throw;
    }
    machine_ = nullptr;
    if (quit_ || !ended_ || !settings_.loop) return exitCode;
    // A loop plays again after the show's own end only. Any other ending ends it with its code:
    // an error's (203, the frame block not allocated), or a Ctrl-Break's after the credit line
    // (255 is the program's code for a break).
    if (exitCode != 0) return exitCode;
    // A Ctrl-Break pressed between passes ends the loop as one during a pass would have.
    if (breakBetweenPasses_) return breakExitCode;
    // The next pass at the time of day the machine's clock has reached.
    settings_.machine.fixedTime = TimeOfDayAfter(*settings_.machine.fixedTime, pc.Now());
    target_ = 0;
    firstPass_ = false;
  }
}

void Player::PassWatch::Refresh(const machine::Vga&, uint64_t refresh, machine::Tick) {
  Player& player = player_;
  // SIGINT is Ctrl-Break before the first machine starts: a press in between is the show's, handed
  // on once the program has taken the break vector (a press before that would reach no one).
  if (refresh == 0 && player.passes_ == 1 && player.machine_->PressedBeforeRun()) player.breakToHandOn_ = true;
  if (player.breakToHandOn_ && player.machine_->BreakVector() != nullptr) {
    player.breakToHandOn_ = false;
    machine::Keyboard::PressBreak();
  }
  player.reached_ = refresh;
  if (refresh == player.target_) {
    player.afresh_ = true;  // arrived: real time goes on from here
    player.firstPass_ = false;
  }
}

void Player::PassWatch::ProgramEnded(const machine::Vga&, machine::Tick now, int exitCode) {
  Player& player = player_;
  // A moment up to the end itself shows the final screen, which the next refresh would have shown.
  if (player.firstPass_ && player.settings_.fromAsked && player.settings_.from > now) {
    throw HostError(PastTheEnd(player.settings_.from, now, player.frameTicks_));
  }
  player.ended_ = true;
  player.exitCode_ = exitCode;
  player.paused_ = false;
  player.stepping_ = false;
  player.stepped_ = false;
}

void Player::Shown(uint64_t refresh) {
  if (refresh >= stepTo_) stepping_ = false;
}

// The machine stands at the refresh on the screen (paused, it waits inside it); playing, the one
// on the screen is at most one refresh older.
uint64_t Player::Current() const { return reached_; }

// After the end the screen is the credit line's, which a run reaches only as it ends.
// The program's own end stands in the credit line, however early in its last refresh it came; a
// quit ends the show where it stood.
std::size_t Player::CurrentChapter() const {
  return ended_ && !quit_ ? ShowChapters().size() - 1 : ChapterAt(Current());
}

void Player::SeekTo(uint64_t refresh) {
  target_ = refresh;
  stepping_ = false;
  throw RunAgain{};
}

void Player::Say(std::string message, std::chrono::milliseconds howLong) {
  message_ = std::move(message);
  messageUntil_ = clock_.Now() + howLong;
}

void Player::Press(PlayerKey key) {
  if (key == PlayerKey::Quit) {
    quit_ = true;
    const int exitCode = ended_ ? exitCode_ : 255;
    // A screen that stays up after the end (the page's) says that the show has ended and where,
    // not the title and lines of the refresh drawn before the keys that led here.
    ended_ = true;
    paused_ = false;
    stepping_ = false;
    Say("ended " + ShowTime(Current() * machine::ticksPerRefresh));
    if (driver_ != nullptr && machine_ != nullptr) DrawIfChanged(machine_->Display(), reached_);
    throw machine::ProgramStop{exitCode};
  }
  if (key == PlayerKey::Help) {
    helpShown_ = !helpShown_;
    helpUntil_ = clock_.Now() + helpDuration;
    return;
  }
  if (key == PlayerKey::NextScale) {
    // Only what the driver shows changes: a capture or a recording keeps its own scale.
    if (driver_ != nullptr) {
      if (const std::optional<Scale> scale = driver_->NextScale()) Say("scale " + std::string(ScaleName(*scale)));
    }
    return;
  }
  if (settings_.framesTaken) {
    Say(std::string(refusedWhileTaken));
    return;
  }
  const uint64_t current = Current();
  switch (key) {
    case PlayerKey::Pause:
      if (ended_) return;
      paused_ = !paused_;
      stepping_ = false;
      stepped_ = false;
      if (!paused_) {
        afresh_ = true;
        Say("play");
      }
      return;
    case PlayerKey::StepForward:
      if (ended_) return;
      // Paused, the refresh on the screen is the current one; playing, the one drawn next is
      // the step.
      stepTo_ = paused_ ? current + 1 : current;
      paused_ = true;
      stepping_ = true;
      stepped_ = true;
      return;
    case PlayerKey::StepBack:
      paused_ = true;
      stepped_ = true;
      SeekTo(current > 0 ? current - 1 : 0);
    case PlayerKey::Faster:
    case PlayerKey::Slower:
      frameTicks_ = key == PlayerKey::Faster ? FasterFrameTicks(frameTicks_) : SlowerFrameTicks(frameTicks_);
      if (machine_ != nullptr) machine_->SetFrameTicks(frameTicks_);
      Say(SpeedText(frameTicks_));
      return;
    case PlayerKey::SeekBack:
      stepped_ = false;  // a seek is no step: the line says "paused" again
      Say("back to " + ShowTime((current > seekRefreshes ? current - seekRefreshes : 0) * machine::ticksPerRefresh));
      SeekTo(current > seekRefreshes ? current - seekRefreshes : 0);
    case PlayerKey::SeekForward:
      stepped_ = false;
      Say("on to " + ShowTime((current + seekRefreshes) * machine::ticksPerRefresh));
      SeekTo(current + seekRefreshes);
    case PlayerKey::SeekStart:
      stepped_ = false;
      Say("from the start");
      SeekTo(0);
    case PlayerKey::PreviousChapter:
    case PlayerKey::NextChapter: {
      // The chapters' refreshes are those of the default speed; at another the show is elsewhere.
      if (!ChaptersPlaced()) {
        Say(std::string(chaptersAtDefaultSpeed));
        return;
      }
      const auto chapters = ShowChapters();
      const std::size_t at = CurrentChapter();
      // The end stands at the credit line's start, however far into its last refresh it came.
      const uint64_t into = ended_ ? chapters[at].firstRefresh : current;
      std::size_t to = at;
      if (key == PlayerKey::NextChapter) {
        if (at + 1 == chapters.size()) {
          Say(ChapterLine(at) + " (the last)");
          return;
        }
        to = at + 1;
      } else if (into < chapters[at].firstRefresh + chapterRestartRefreshes && at > 0) {
        to = at - 1;
      }
      Say(ChapterLine(to));
      SeekTo(to == 0 ? 0 : chapters[to].firstRefresh);
    }
    case PlayerKey::Quit:
    case PlayerKey::Help:
    case PlayerKey::NextScale:
      return;
  }
}

void Player::SeekAsked(uint64_t refresh) {
  if (settings_.framesTaken) {
    Say(std::string(refusedWhileTaken));
    return;
  }
  Say("to " + ShowTime(refresh * machine::ticksPerRefresh));
  SeekTo(refresh);
}

std::vector<std::string> Player::OverlayLines(WallClock::Time now) {
  if (machine::Keyboard::TakeBreakNotice() && !breakNoted_) {
    breakNoted_ = true;
    Say(std::string(breakNote) + std::string(driver_->QuitKeys()) + " quits now", std::chrono::seconds(4));
  }
  std::vector<std::string> lines;
  if (paused_ && stepped_) {
    lines.push_back("refresh " + std::to_string(Current()) + " " +
                    ShowTimeToTheHundredth(Current() * machine::ticksPerRefresh));
  } else if (paused_) {
    lines.push_back("paused " + ShowTime(Current() * machine::ticksPerRefresh));
  }
  if (!message_.empty() && now < messageUntil_) lines.push_back(message_);
  if (helpShown_ && now < helpUntil_) {
    for (std::string& line : ShownKeyLines(KeyScope::Everywhere)) lines.push_back(std::move(line));
  } else {
    helpShown_ = false;
  }
  return lines;
}

std::optional<WallClock::Time> Player::OverlayChangesAt() const {
  std::optional<WallClock::Time> next;
  const WallClock::Time now = clock_.Now();
  for (const auto& [shown, until] : {std::pair{!message_.empty(), messageUntil_}, std::pair{helpShown_, helpUntil_}}) {
    if (shown && until > now && (!next || until < *next)) next = until;
  }
  return next;
}

std::string Player::Title() const {
  std::string time = ShowTime(Current() * machine::ticksPerRefresh);
  time.resize(time.size() - 2);  // whole seconds: the title changes once a second
  std::string title = "tarvolink - " + time;
  if (ChaptersPlaced()) title += " - " + std::string(ShowChapters()[CurrentChapter()].title);
  if (ended_) title += " - ended";
  if (paused_) title += " - paused";
  if (frameTicks_ != machine::ticksPerRefresh) title += " - " + SpeedText(frameTicks_);
  return title;
}

}  // namespace host
