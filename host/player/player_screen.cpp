// The refresh protocol on the player's driver: draw, skip or hold at each refresh, the lines and
// the title, the keys from the one queue, and the final screen.
#include "host/player/player.h"

#include <algorithm>
#include <utility>

#include "host/picture/indexed_picture.h"
#include "machine/keyboard.h"

namespace host {

namespace {

// Paused or after the end, the keys are looked at this often at least (a terminal's Ctrl-C too).
constexpr std::chrono::milliseconds longestWait{100};
// Between the passes of a loop the final screen stays up this long, as a recording's tail does.
constexpr std::chrono::seconds loopEndingHold{3};

constexpr double refreshesPerSecond =
    static_cast<double>(machine::refreshRateNumerator) / machine::refreshRateDenominator;
constexpr uint64_t blinkRefreshes = 16;  // the cursor's half period, as CursorVisibleAt has it

}  // namespace

void Player::DriverScreen::Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) {
  player_.DriveRefresh(vga, refresh);
}

void Player::DriverScreen::ModeSet(const machine::Vga& vga, machine::Tick) {
  player_.shows_ = player_.driver_->Shows(vga);
}

void Player::DriverScreen::ScreenWritten(const machine::Vga&, machine::Tick) {
  // With an unlimited processor speed, frames follow one another with no refresh between them:
  // the keys are still taken; not before a seek has arrived, where they would act on a refresh
  // short of it.
  if (player_.CatchingUp(player_.reached_) || !player_.shows_) return;
  player_.TakeKeys();
}

void Player::DriverScreen::ProgramEnded(const machine::Vga& vga, machine::Tick, int exitCode) {
  std::optional<FinalScreen> final = player_.driver_->ProgramEnded(vga, exitCode);
  if (!final) return;
  if (player_.settings_.loop) final->longest = std::min<std::chrono::milliseconds>(final->longest.value_or(loopEndingHold), loopEndingHold);
  player_.HoldFinalScreen(vga, *final);
}

void Player::DriveRefresh(const machine::Vga& vga, uint64_t refresh) {
  final_.reset();
  if (CatchingUp(refresh)) return;  // flat out to a seek's refresh: no wait, nothing drawn
  shows_ = driver_->Shows(vga);
  if (!shows_) return;
  if (!paused_) {
    const bool due = driver_->Pace(refresh, std::exchange(afresh_, false));
    TakeKeys();
    if (!paused_) {
      if (due) {
        Draw(vga, refresh);
        Shown(refresh);
      } else {
        ShowStatus();
      }
      return;
    }
  } else if (!stepping_) {
    TakeKeys();  // a step's refresh is shown first: the keys after the step act on it
  }
  // Paused (a key just now, a step, a seek that stays paused): this refresh is shown, then held.
  Draw(vga, refresh);
  Shown(refresh);
  Hold(vga, refresh);
}

void Player::Hold(const machine::Vga& vga, uint64_t refresh) {
  TakeKeys();  // those held back until this refresh was shown first: a step waits for nothing
  while (Holding()) {
    DrawIfChanged(vga, refresh);
    driver_->Wait(WaitBefore(OverlayChangesAt()));
    TakeKeys();
  }
  afresh_ = true;  // real time goes on from the moment play resumes
}

void Player::HoldFinalScreen(const machine::Vga& vga, FinalScreen final) {
  final_ = final;
  const WallClock::Time ended = clock_.Now();
  const std::optional<WallClock::Time> until =
      final.longest ? std::optional(ended + *final.longest) : std::nullopt;
  Draw(vga, reached_);  // the program's last writes, the credit line
  for (;;) {
    if (TakeKeys()) break;
    if ((final.anyKeyEnds || settings_.loop) && machine::Keyboard::TakeBreak()) {
      breakBetweenPasses_ = settings_.loop;  // the next pass would not see it: the loop ends here
      break;
    }
    if (until && clock_.Now() >= *until) break;
    // The VGA goes on scanning, so the cursor goes on blinking.
    const double refreshes =
        static_cast<double>(reached_) + std::chrono::duration<double>(clock_.Now() - ended).count() * refreshesPerSecond;
    const auto refresh = static_cast<uint64_t>(refreshes);
    DrawIfChanged(vga, refresh);
    const double untilBlink = static_cast<double>((refresh / blinkRefreshes + 1) * blinkRefreshes) - refreshes;
    std::optional<WallClock::Time> next = clock_.Now() + std::chrono::ceil<std::chrono::milliseconds>(
                                                             std::chrono::duration<double>(untilBlink / refreshesPerSecond));
    for (const auto& moment : {until, OverlayChangesAt()}) {
      if (moment && *moment < *next) next = moment;
    }
    driver_->Wait(WaitBefore(next));
  }
  final_.reset();
}

bool Player::TakeKeys() {
  driver_->ReadKeys(keys_);
  if (std::optional<std::string> note = driver_->TakeNote()) Say(std::move(*note), std::chrono::seconds(3));
  bool endsFinalScreen = false;
  // A pause or a step holds the keys after it until its refresh is shown: they act on the picture
  // held, and each step is a refresh of its own.
  const bool wasPaused = paused_;
  while (!stepping_ && (wasPaused || !paused_)) {
    const std::optional<HostKey> key = keys_.Take();
    if (!key) break;
    if (key->kind == HostKey::Kind::Close) {
      if (!final_) throw machine::ProgramStop{255};  // closed mid-show: at once, as the power cut
      keys_.Clear();
      return true;
    }
    if (key->kind == HostKey::Kind::Seek) {
      SeekAsked(key->seekTo);
      continue;
    }
    if (key->player) {
      if (!(key->repeated && Toggles(*key->player))) Press(*key->player);
      continue;
    }
    if (final_) {  // after the end, keys are nobody's: one may end the wait, a break a loop
      if (key->kind == HostKey::Kind::CtrlBreak && settings_.loop) breakBetweenPasses_ = true;
      endsFinalScreen = endsFinalScreen || final_->anyKeyEnds || breakBetweenPasses_;
      continue;
    }
    if (key->kind == HostKey::Kind::CtrlBreak) {
      machine::Keyboard::PressBreak();
    } else if (key->bios && pcKeys_.size() < machine::Keyboard::bufferCapacity) {
      pcKeys_.push_back(*key->bios);  // a full buffer drops it, as the BIOS does
    }
  }
  return endsFinalScreen;
}

std::optional<uint16_t> Player::PendingPcKey() {
  if (pcKeys_.empty()) return host_.PendingKey();
  const uint16_t key = pcKeys_.front();
  pcKeys_.pop_front();
  return key;
}

void Player::Draw(const machine::Vga& vga, uint64_t refresh) {
  cursorDrawn_ = CursorVisibleAt(refresh);
  TakePicture(vga, cursorDrawn_, picture_);
  drawnLines_ = Lines();
  driver_->Draw(picture_, drawnLines_);
  ShowStatus();
}

void Player::DrawIfChanged(const machine::Vga& vga, uint64_t refresh) {
  if (driver_->NeedsRedraw() || CursorVisibleAt(refresh) != cursorDrawn_ || Lines() != drawnLines_) {
    Draw(vga, refresh);
  } else {
    ShowStatus();
  }
}

void Player::ShowStatus() {
  driver_->ShowMoment(Current());
  std::string title = Title();
  if (statusShown_ && title == titleShown_ && paused_ == pausedShown_) return;
  statusShown_ = true;
  titleShown_ = std::move(title);
  pausedShown_ = paused_;
  driver_->ShowStatus(titleShown_, pausedShown_);
}

std::vector<std::string> Player::Lines() {
  std::vector<std::string> lines = OverlayLines(clock_.Now());
  if (helpShown_) {
    if (const std::optional<KeyScope> own = driver_->OwnKeys()) {
      for (std::string& line : ShownKeyLines(*own)) lines.push_back(std::move(line));
    }
  }
  if (final_ && !final_->line.empty()) lines.emplace_back(final_->line);
  return lines;
}

std::chrono::milliseconds Player::WaitBefore(std::optional<WallClock::Time> moment) const {
  if (!moment) return longestWait;
  const auto until = std::chrono::ceil<std::chrono::milliseconds>(*moment - clock_.Now());
  return std::clamp(until, std::chrono::milliseconds(1), longestWait);
}

}  // namespace host
