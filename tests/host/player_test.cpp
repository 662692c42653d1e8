// The player on the real show, headless and flat out: a seek, a step back, --from and a loop each
// run the program again, and what they show is exactly what a fresh run shows at that refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/fake_wall_clock.h"
#include "host/host_error.h"
#include "host/player/chapters.h"
#include "host/player/player.h"
#include "host/player/speed_steps.h"
#include "machine/keyboard.h"
#include "machine/machine.h"
#include "show/show.h"
#include "tests/support/golden_frames.h"

namespace {

using host::PlayerKey;
using machine::ticksPerRefresh;
using machine::ticksPerSecond;

// The show's pictures depend on the time of day it starts at, as the loop test checks, so the
// hashes of two runs can be compared just when both start at the same fixed time.
constexpr platform::TimeOfDay noon{12, 0, 0, 0};
// One Play may run the program many times, so the reset is handed over beside the entry point.
constexpr host::Program show{ProgramEntry, ResetShowState};
// Integer division cuts this down to whole refreshes: at about 70.1 a second, five seconds are 350
// refreshes. The expected arrivals below are built from it, so they follow the refresh rate.
constexpr uint64_t fiveSeconds = 5 * machine::refreshRateNumerator / machine::refreshRateDenominator;

// Chapters count from 0 here, so ChapterStart(1) is where the second chapter begins.
uint64_t ChapterStart(std::size_t chapter) { return host::ShowChapters()[chapter].firstRefresh; }


// A front end that presses keys at chosen refreshes of chosen passes, and others while the player
// holds a picture, and notes what each pass shows.
class ScriptedFrontEnd final : public machine::FrontEnd {
 public:
  // One picture shown to the viewer: the pass it belongs to, counted from 1, its refresh counted
  // from the start of the show, and a hash of the screen.
  struct Shown {
    uint64_t pass, refresh, hash;
  };

  // Takes a reference to the pointer, not the pointer's value: the front end is built before any
  // player exists and looks the current one up at each call.
  explicit ScriptedFrontEnd(host::Player*& player) : player_(player) {}

  // Refreshes the player runs through on its way to a seek's target are neither noted nor reported
  // as shown. For the others the picture is hashed before a key is pressed, so the record holds
  // what was on the screen when the key came.
  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) override {
    host::Player& player = *player_;
    if (player.CatchingUp(refresh)) return;
    shown.push_back(Shown{player.Passes(), refresh, golden::QuickHash(vga)});
    player.Shown(refresh);
    // Keyed by pass as well as refresh, so a key that starts a new pass is not pressed again when
    // that pass comes to the same refresh.
    if (const auto key = atRefresh.find({player.Passes(), refresh}); key != atRefresh.end()) player.Press(key->second);
    while (player.Holding()) {
      // A player that holds longer than the script foresees would keep this loop turning for ever.
      // Stopping the program with a code of its own turns that into a test that fails.
      if (whileHeld.empty()) throw machine::ProgramStop{99};  // the script ran out
      const PlayerKey key = whileHeld.front();
      whileHeld.pop_front();
      player.Press(key);
    }
  }
  // Unlike Refresh this does not ask whether the player is catching up, so a pass that seeks has
  // its hidden writes recorded too.
  void ScreenWritten(const machine::Vga& vga, machine::Tick) override {
    writes[player_->Passes()].push_back(golden::QuickHash(vga));
  }
  void ProgramEnded(const machine::Vga&, machine::Tick now, int) override {
    // A pass that a seek or a quit cuts short adds nothing here, so the length of the list tells
    // how many passes reached their end.
    ends.push_back(now);
    // Passes count from 1, so the default of 0 in quitAfterPass matches no pass and no quit is
    // pressed.
    if (player_->Passes() == quitAfterPass) player_->Press(PlayerKey::Quit);
  }

  std::map<std::pair<uint64_t, uint64_t>, PlayerKey> atRefresh;  // (pass, refresh): the key
  std::deque<PlayerKey> whileHeld;
  uint64_t quitAfterPass = 0;
  std::vector<Shown> shown;
  std::map<uint64_t, std::vector<uint64_t>> writes;  // each pass's screen writes
  // The virtual time at which each completed pass ended. The list runs on across several Play
  // calls of one test unless it is cleared.
  std::vector<machine::Tick> ends;

 private:
  host::Player*& player_;
};

// The hash of every refresh of a fresh run, in order, and its screen writes.
struct FreshRun {
  // The index into refreshes is the refresh number, counted from 0, which lets the tests look up
  // the picture expected at any refresh directly.
  std::vector<uint64_t> refreshes, writes;
  machine::Tick end = 0;
};

// Runs the program straight on the machine with no player between, so that the player's passes are
// measured against something it had no part in. A frameTicks of 0 means unlimited speed.
FreshRun Fresh(platform::TimeOfDay time, machine::Tick frameTicks = ticksPerRefresh) {
  // The show's state outlives a run. Without the reset a run after another would not begin from
  // the same state, and its hashes could not serve as a reference.
  ResetShowState();
  struct Tracer final : machine::FrontEnd {
    FreshRun run;
    void Refresh(const machine::Vga& vga, uint64_t, machine::Tick) override { run.refreshes.push_back(golden::QuickHash(vga)); }
    void ScreenWritten(const machine::Vga& vga, machine::Tick) override { run.writes.push_back(golden::QuickHash(vga)); }
  } tracer;
  machine::Settings settings;
  settings.fixedTime = time;
  settings.frameTicks = frameTicks;
  machine::Machine pc(settings, {&tracer});
  pc.Run(ProgramEntry);
  tracer.run.end = pc.Now();
  return tracer.run;
}

class PlayerTest : public ::testing::Test {
 protected:
  // Runs one player over the show with the script as its front end. The script is not cleared
  // between calls, so a test that plays twice must clear what it does not want repeated.
  int Play(host::PlayerSettings settings) {
    // A test may set its own time of day; otherwise the run starts at noon, to match AtNoon.
    settings.machine.fixedTime = settings.machine.fixedTime.value_or(noon);
    ResetShowState();
    host::Player player(settings, machine::DefaultHost(), {&script}, clock);
    // Must be set before Play, as the script reaches the player through this pointer from the
    // first refresh on.
    current = &player;
    const int exitCode = player.Play(show);
    // Copied out because the player ends with this call, while the tests check the count
    // afterwards.
    passes = player.Passes();
    current = nullptr;
    return exitCode;
  }

  // The first refresh shown in `pass`.
  const ScriptedFrontEnd::Shown& FirstShownIn(uint64_t pass) {
    for (const auto& shown : script.shown) {
      if (shown.pass == pass) return shown;
    }
    // ADD_FAILURE marks the test as failed but does not leave the function, so some element must
    // still be returned.
    ADD_FAILURE() << "pass " << pass << " showed nothing";
    return script.shown.front();
  }

  // Run once, at the first call, and shared by the tests of the process, since a whole run of the
  // show is costly. That first call resets the show's state, so it must not come in the middle of
  // a pass.
  static const FreshRun& AtNoon() {
    static const FreshRun run = Fresh(noon);
    return run;
  }

  harness::FakeWallClock clock;
  host::Player* current = nullptr;
  // Bound to the pointer above, so it follows whichever player Play has made last.
  ScriptedFrontEnd script{current};
  uint64_t passes = 0;
};

// A key pressed at refresh `at` of the first pass, and the refresh that the second pass must show
// first.
struct SeekCase {
  const char* name;
  PlayerKey key;
  uint64_t at;
  uint64_t arrives;
};

class PlayerSeeks : public PlayerTest, public ::testing::WithParamInterface<SeekCase> {};

TEST_P(PlayerSeeks, ArriveAtTheRefreshAFreshRunShowsThereAndPlayOn) {
  const SeekCase& c = GetParam();
  // Pressed in pass 1 alone, so the second pass runs on to the end undisturbed and the count of
  // passes is exactly 2.
  script.atRefresh[{1, c.at}] = c.key;
  EXPECT_EQ(Play({}), 0);
  EXPECT_EQ(passes, 2u);
  const auto& arrived = FirstShownIn(2);
  EXPECT_EQ(arrived.refresh, c.arrives);
  // Guards the index in the next check: an arrival beyond the last refresh stops the test here
  // instead of reading past the vector.
  ASSERT_LT(arrived.refresh, AtNoon().refreshes.size());
  EXPECT_EQ(arrived.hash, AtNoon().refreshes[arrived.refresh]) << "not the fresh run's picture";
  // And the rest of the show as well, to its end.
  const auto shownInPass2 = static_cast<uint64_t>(std::count_if(script.shown.begin(), script.shown.end(), [](const auto& s) { return s.pass == 2; }));
  // The second pass shows its arrival and all that follows, with none left out or shown twice. For
  // Left at 1000 the arrival is 650, so the count must be the whole show's less 650.
  EXPECT_EQ(shownInPass2, AtNoon().refreshes.size() - c.arrives);
  EXPECT_EQ(script.shown.back().hash, AtNoon().refreshes.back());
}

// Right at 100 arrives at 100 + 350 = 450 and Left at 1000 at 650, while Left at 100 would fall
// below zero and is held at 0. For PgUp the distance into the chapter decides: 300 refreshes in,
// it returns to that chapter's start; 10 in, it goes to the chapter before.
INSTANTIATE_TEST_SUITE_P(
    Keys, PlayerSeeks,
    ::testing::Values(SeekCase{"RightGoesFiveSecondsOn", PlayerKey::SeekForward, 100, 100 + fiveSeconds},
                      SeekCase{"LeftGoesFiveSecondsBack", PlayerKey::SeekBack, 1000, 1000 - fiveSeconds},
                      SeekCase{"LeftNearTheStartGoesToIt", PlayerKey::SeekBack, 100, 0},
                      SeekCase{"HomeGoesToTheStart", PlayerKey::SeekStart, 2000, 0},
                      SeekCase{"IntoTheFade", PlayerKey::SeekForward, 3950, 3950 + fiveSeconds},
                      SeekCase{"PgDnGoesToTheNextChapter", PlayerKey::NextChapter, 100, ChapterStart(1)},
                      SeekCase{"PgDnAtAChaptersStartGoesToTheOneAfter", PlayerKey::NextChapter, ChapterStart(2),
                               ChapterStart(3)},
                      SeekCase{"PgDnFromTheCollapseToTheCylinder", PlayerKey::NextChapter, ChapterStart(8) + 50,
                               ChapterStart(9)},
                      SeekCase{"PgUpPastAChaptersFirstMomentsGoesToItsStart", PlayerKey::PreviousChapter,
                               ChapterStart(2) + 300, ChapterStart(2)},
                      SeekCase{"PgUpNearAChaptersStartGoesToTheOneBefore", PlayerKey::PreviousChapter,
                               ChapterStart(2) + 10, ChapterStart(1)},
                      SeekCase{"PgUpNearTheSecondsStartGoesToTheShowsStart", PlayerKey::PreviousChapter,
                               ChapterStart(1) + 5, 0}),
    [](const ::testing::TestParamInfo<SeekCase>& instance) { return std::string(instance.param.name); });

TEST_F(PlayerTest, RightPastTheEndShowsTheEnd) {
  // Ten refreshes before the end a jump of 350 has no refresh to land on. The second pass must
  // then run through to the show's ending and stop there, not refuse or wrap round.
  script.atRefresh[{1, AtNoon().refreshes.size() - 10}] = PlayerKey::SeekForward;
  EXPECT_EQ(Play({}), 0);
  EXPECT_EQ(passes, 2u);
  EXPECT_EQ(script.ends.size(), 1u) << "the first pass was cut short";
  EXPECT_EQ(script.ends.back(), AtNoon().end);
}

TEST_F(PlayerTest, PausedCommaStepsOneBackAndDotOneOnHoldingEach) {
  script.atRefresh[{1, 300}] = PlayerKey::Pause;
  // The pass holds at 300. The first step back runs pass 2 to 299, the second runs pass 3 to 298,
  // the step forward goes on to 299 within pass 3, and the last Pause lets the show play to its
  // end.
  script.whileHeld = {PlayerKey::StepBack, PlayerKey::StepBack, PlayerKey::StepForward, PlayerKey::Pause};
  EXPECT_EQ(Play({}), 0);
  EXPECT_EQ(passes, 3u);
  std::vector<std::pair<uint64_t, uint64_t>> firstShown;  // (pass, refresh) in order, up to 301
  for (const auto& shown : script.shown) {
    EXPECT_EQ(shown.hash, AtNoon().refreshes[shown.refresh]) << "pass " << shown.pass << ", refresh " << shown.refresh;
    // Six entries cover the whole walk. The limit leaves out refreshes 300 and 301 of pass 3,
    // which come after the pause is lifted and are no part of the stepping.
    if (firstShown.size() < 6 && shown.refresh >= 298 && shown.refresh <= 301) firstShown.emplace_back(shown.pass, shown.refresh);
  }
  EXPECT_EQ(firstShown, (std::vector<std::pair<uint64_t, uint64_t>>{{1, 298}, {1, 299}, {1, 300}, {2, 299}, {3, 298}, {3, 299}}));
}

TEST_F(PlayerTest, DotWhilePlayingShowsTheNextRefreshAndHolds) {
  script.atRefresh[{1, 500}] = PlayerKey::StepForward;
  // Taken just when the player holds, so the 255 proves that the hold came. Had the show played
  // on, this quit would never have been pressed and the code would be 0.
  script.whileHeld = {PlayerKey::Quit};
  EXPECT_EQ(Play({}), 255);
  EXPECT_EQ(script.shown.back().refresh, 501u);
}

TEST_F(PlayerTest, QuitEndsAtOnceWith255DuringTheShowAndWithItsOwnCodeAfter) {
  script.atRefresh[{1, 10}] = PlayerKey::Quit;
  EXPECT_EQ(Play({}), 255);
  EXPECT_TRUE(script.ends.empty());
  EXPECT_EQ(passes, 1u);

  // The key at refresh 10 would otherwise be pressed again in the second Play, whose passes count
  // from 1 anew.
  script.atRefresh.clear();
  script.quitAfterPass = 1;
  host::PlayerSettings looping;
  looping.loop = true;
  EXPECT_EQ(Play(looping), 0) << "quit at the end: the show's code, and no further pass";
  EXPECT_EQ(passes, 1u);
}

// SIGINT is Ctrl-Break before the first machine starts: a press then is the first pass's (the
// machine itself carries no press into its run), and a seek's pass starts without one.
TEST_F(PlayerTest, ABreakPressedBeforeTheFirstPassIsTheShowsAndNotASeeksPass) {
  // The press is kept by the keyboard itself and not by a player, so it can be made before any
  // player or machine exists.
  machine::Keyboard::PressBreak();
  EXPECT_EQ(Play({}), 255);
  EXPECT_EQ(passes, 1u);

  script.atRefresh[{1, 10}] = PlayerKey::SeekStart;
  // Takes away any press still waiting, so that the second Play begins with none and its code of 0
  // shows that the seek did not make one.
  machine::Keyboard::TakeBreak();
  EXPECT_EQ(Play({}), 0) << "no press was made";
  EXPECT_EQ(passes, 2u);
}

TEST_F(PlayerTest, SpeedKeysChangeThePaceNotTheFrames) {
  script.atRefresh[{1, 100}] = PlayerKey::Faster;
  script.atRefresh[{1, 200}] = PlayerKey::Faster;
  EXPECT_EQ(Play({}), 0);
  // The same screen writes in the same order: a faster pace changes when a frame is drawn, not
  // what is drawn.
  EXPECT_EQ(script.writes[1], AtNoon().writes);
  ASSERT_EQ(script.ends.size(), 1u);
  // Each press halves the ticks of a frame, so from refresh 200 on the show runs at four times its
  // pace. The bound of two thirds leaves room for the slower beginning.
  EXPECT_LT(script.ends[0], AtNoon().end * 2 / 3);
}

TEST_F(PlayerTest, ASeekAfterASpeedChangeRunsAtTheNewSpeedFromTheStart) {
  script.atRefresh[{1, 100}] = PlayerKey::Slower;
  script.atRefresh[{1, 600}] = PlayerKey::SeekBack;
  EXPECT_EQ(Play({}), 0);
  // Pass 1 ran its first 100 refreshes at the usual speed, so its own pictures cannot be the
  // reference. Pass 2 is slow from refresh 0, as a fresh run with frames of twice the length is,
  // and arrives at 600 - 350 = 250.
  const FreshRun slower = Fresh(noon, 2 * ticksPerRefresh);
  const auto& arrived = FirstShownIn(2);
  EXPECT_EQ(arrived.refresh, 600 - fiveSeconds);
  EXPECT_EQ(arrived.hash, slower.refreshes[arrived.refresh]);
  EXPECT_EQ(script.ends.back(), slower.end);
}

TEST_F(PlayerTest, ChapterKeysAtAnotherSpeedStayPut) {
  // The speed is changed first; the two chapter keys after it must leave the pass running,
  // although at the usual speed they would have begun a new one.
  script.atRefresh[{1, 100}] = PlayerKey::Faster;
  script.atRefresh[{1, 200}] = PlayerKey::NextChapter;
  script.atRefresh[{1, 300}] = PlayerKey::PreviousChapter;
  EXPECT_EQ(Play({}), 0);
  EXPECT_EQ(passes, 1u) << "a chapter key ran the show again";
}

TEST_F(PlayerTest, PgDnIntoTheCreditLineShowsTheEnd) {
  // The chapter after this one is the credit line, which has no refresh of its own to arrive at.
  // The second pass therefore runs to the show's end, as it does for a seek past it.
  script.atRefresh[{1, ChapterStart(10) + 5}] = PlayerKey::NextChapter;
  EXPECT_EQ(Play({}), 0);
  EXPECT_EQ(passes, 2u);
  EXPECT_EQ(script.ends.size(), 1u) << "the first pass was cut short";
  EXPECT_EQ(script.ends.back(), AtNoon().end);
}

TEST_F(PlayerTest, FromEachChaptersMomentShowsItsFirstRefreshFirst) {
  for (std::size_t i = 0; i < host::ShowChapters().size(); ++i) {
    const host::Chapter& chapter = host::ShowChapters()[i];
    SCOPED_TRACE(std::string(chapter.name));
    // Every Play counts its passes from 1 again, so pictures left from the chapter before would be
    // found first by FirstShownIn(1).
    script.shown.clear();
    host::PlayerSettings settings;
    settings.from = host::ChapterFrom(i);
    settings.fromAsked = true;
    EXPECT_EQ(Play(settings), 0) << "--from past the end";
    // The first chapter is asked to begin with the show itself, at refresh 0, whatever its entry
    // in the table says.
    const uint64_t expected = i == 0 ? 0 : chapter.firstRefresh;
    // A chapter that starts at or after the number of refreshes has none to show: --from is
    // accepted and the program runs to its end with nothing shown before it.
    if (expected < AtNoon().refreshes.size()) {
      EXPECT_EQ(FirstShownIn(1).refresh, expected);
    } else {
      EXPECT_TRUE(script.shown.empty()) << "the credit line comes only as the show ends";
    }
  }
}

TEST_F(PlayerTest, FromStartsAtItsRefreshAsAFreshRunShowsIt) {
  host::PlayerSettings settings;
  settings.from = 10 * ticksPerSecond + 1;  // within refresh 700: the next one is the first shown
  settings.fromAsked = true;
  EXPECT_EQ(Play(settings), 0);
  // The division cuts down to the refresh that the moment falls in, and that one has already
  // begun. At one tick past ten seconds this gives 700, so 701 is the first shown whole.
  const uint64_t expected = settings.from / ticksPerRefresh + 1;
  EXPECT_EQ(FirstShownIn(1).refresh, expected);
  EXPECT_EQ(FirstShownIn(1).hash, AtNoon().refreshes[expected]);
}

// The refusal says the end in the virtual time of the speed asked, to the hundredth cut down, and
// --from to as many places as tell the two apart.
TEST_F(PlayerTest, FromPastTheEndIsAHostErrorSayingWhereTheShowEnds) {
  // The end in virtual time depends on the length of a frame, so each speed the cases ask for
  // needs a reference run of its own.
  const machine::Tick atMax = Fresh(noon, 0).end;
  const machine::Tick at1000 = Fresh(noon, ticksPerSecond / 1000).end;
  // Cuts down to hundredths and never rounds up, so an end is not said later than it is. The zero
  // is put in by hand: 105 hundredths give 1 and 5, which must read 1.05 and not 1.5.
  const auto cut = [](machine::Tick ticks) {
    const uint64_t hundredths = ticks / (ticksPerSecond / 100);
    return std::to_string(hundredths / 100) + "." + (hundredths % 100 < 10 ? "0" : "") + std::to_string(hundredths % 100);
  };
  // `says` is a part of the message, not the whole of it, so a case can leave out whatever it does
  // not pin down, such as how many places --from is given to.
  const struct Case {
    const char* name;
    machine::Tick frameTicks, from;
    std::string says;
  } cases[] = {
      {"at the default speed", ticksPerRefresh, 100 * ticksPerSecond,
       "--from 100.00 s is past the end of the show, which ends at " + cut(AtNoon().end) + " s of virtual time"},
      {"at speed max", 0, 100 * ticksPerSecond,
       "--from 100.00 s is past the end of the show, which at speed max ends at " + cut(atMax) + " s of virtual time"},
      {"at 1000 frames a second", ticksPerSecond / 1000, 100 * ticksPerSecond,
       "which at speed 1000.0 frames a second ends at " + cut(at1000) + " s"},
      // Just past the end: not "--from 1.95 s is past the end ... which ends at 1.95 s".
      {"a tick past the end", ticksPerRefresh, AtNoon().end + 1, "which ends at " + cut(AtNoon().end)},
      {"a tick past the end at speed max", 0, atMax + 1, "which at speed max ends at " + cut(atMax)},
  };
  for (const Case& c : cases) {
    script.ends.clear();
    host::PlayerSettings settings;
    settings.machine.frameTicks = c.frameTicks;
    settings.from = c.from;
    settings.fromAsked = true;
    try {
      Play(settings);
      // Reached just when Play returns without throwing, which is itself the failure.
      ADD_FAILURE() << c.name << ": no refusal";
    } catch (const host::HostError& error) {
      const std::string said = error.what();
      EXPECT_NE(said.find(c.says), std::string::npos) << c.name << ": " << said;
      // The two moments the line names differ, --from the later.
      const std::size_t from = said.find("--from ") + 7, end = said.find("ends at ") + 8;
      const double fromSaid = std::stod(said.substr(from)), endSaid = std::stod(said.substr(end));
      EXPECT_GT(fromSaid, endSaid) << c.name << ": " << said;
      // Picks the true end for the speed of the case, and the end in the message may not exceed
      // it. With the check above, this keeps the message from bringing the two moments apart by
      // rounding the end the wrong way.
      EXPECT_LE(endSaid, static_cast<double>(c.frameTicks == 0 ? atMax : c.frameTicks == ticksPerRefresh ? AtNoon().end : at1000) / ticksPerSecond)
          << c.name << ": an end said later than it is";
    }
    // To learn where the show ends it has to be run, yet that ending must not reach the front ends
    // as if a show had been played.
    EXPECT_TRUE(script.ends.empty()) << c.name << ": no front end saw an ending";
  }
}

TEST_F(PlayerTest, LoopPassesRunAtTheTimeTheClockReachedAndEqualFreshRuns) {
  host::PlayerSettings settings;
  settings.loop = true;
  script.quitAfterPass = 3;
  EXPECT_EQ(Play(settings), 0);
  ASSERT_EQ(passes, 3u);
  EXPECT_EQ(script.writes[1], AtNoon().writes);
  // Each pass starts at the time of day the one before had reached, so the third builds on the
  // second and not on noon. The starts are worked out from the recorded ends, and fresh runs at
  // those times give the expected writes.
  const platform::TimeOfDay second = host::TimeOfDayAfter(noon, script.ends[0]);
  const platform::TimeOfDay third = host::TimeOfDayAfter(second, script.ends[1]);
  EXPECT_FALSE(script.writes[2] == script.writes[1]) << "another time of day, another show";
  // Compared inside EXPECT_TRUE, so a mismatch reports the condition rather than two long lists of
  // hashes.
  EXPECT_TRUE(script.writes[2] == Fresh(second).writes);
  EXPECT_TRUE(script.writes[3] == Fresh(third).writes);
}

// A loop plays again after the show's own end only: a run-time error ends it with its code.
TEST_F(PlayerTest, ALoopEndsWithTheCodeOfAnErrorEnding) {
  host::PlayerSettings settings;
  settings.loop = true;
  settings.machine.freeMemory = 1000;  // no room for the frame block: run-time error 203
  script.quitAfterPass = 2;            // bounds the loop, were it to go on
  EXPECT_EQ(Play(settings), 203);
  EXPECT_EQ(passes, 1u);
  // An ending by a run-time error is told to the front end like any other, once.
  EXPECT_EQ(script.ends.size(), 1u);
}

// ---- keys that arrive together, through the driver's one queue ----

// A driver that hands over a batch of keys in one read once a chosen refresh is shown, as a
// terminal reads them all at once; a front end beside it notes each refresh shown.
class KeyBatchDriver final : public host::Driver, public machine::FrontEnd {
 public:
  // One object serves as driver and as front end: it must know which refresh is on the screen to
  // choose the read in which it hands over its keys.
  KeyBatchDriver(host::Player*& player, harness::FakeWallClock& clock) : player_(player), clock_(clock) {}

  // Returns at once, so the show runs as fast as the machine can go.
  bool Pace(uint64_t, bool) override { return true; }
  // Moves the fake clock on by the whole wait. The three seconds of the final screen pass this
  // way; without it a player waiting for them would wait for ever.
  void Wait(std::chrono::milliseconds longest) override { clock_.Spend(longest); }
  void Draw(const host::IndexedPicture&, std::span<const std::string>) override {}
  void ReadKeys(host::KeyQueue& queue) override {
    // Checked before the batch, which has long been read when a final screen is up. breakPressed
    // limits it to one press, however often the keys are read while the screen is held.
    if (breakInFinalScreen && inFinalScreen && !breakPressed) {
      breakPressed = true;
      PressBreak(queue);
    }
    // Hands over the batch in one read, once, when the last refresh shown is batchAt of pass 1.
    // The test for an empty list must come before back(), as keys may be read before anything is
    // shown.
    if (batchRead || shown.empty() || shown.back() != std::pair{uint64_t{1}, batchAt}) return;
    batchRead = true;
    if (breakWithBatch) PressBreak(queue);
    // All the keys go into the queue before the player acts on the first. A seek among them starts
    // a new pass, and the keys behind it must survive that.
    for (const PlayerKey key : batch) queue.Push(host::HostKey{host::HostKey::Kind::Key, key, std::nullopt, false});
  }
  std::optional<host::FinalScreen> ProgramEnded(const machine::Vga&, int) override {
    ++finalScreens;
    inFinalScreen = true;
    // Holds the credit line for three seconds on the player's clock, long enough for a key to be
    // read while it is up.
    return host::FinalScreen{std::chrono::seconds(3), false, {}};  // a loop's, between passes
  }

  void Refresh(const machine::Vga&, uint64_t refresh, machine::Tick) override {
    // Cleared on every refresh, even those run through while catching up, since any refresh means
    // that another pass is under way.
    inFinalScreen = false;
    // Refreshes that are caught up with are left out, so the last entry is what a viewer would
    // see.
    if (!player_->CatchingUp(refresh)) shown.emplace_back(player_->Passes(), refresh);
  }

  uint64_t batchAt = 0;  // the first pass's refresh
  std::vector<PlayerKey> batch;
  bool batchRead = false;
  // Ctrl-Break: as the window reads it (a key in the queue) or as the terminal's SIGINT raises it.
  enum class BreakFrom { Queue, Signal } breakFrom = BreakFrom::Queue;
  bool breakWithBatch = false;      // pressed with the batch
  bool breakInFinalScreen = false;  // pressed while the first final screen is up
  bool breakPressed = false;
  bool inFinalScreen = false;
  int finalScreens = 0;
  std::vector<std::pair<uint64_t, uint64_t>> shown;  // (pass, refresh), in order

 private:
  // The two ways a Ctrl-Break arrives: through the keyboard's own flag, as from a signal, going
  // round the queue, or as an entry in the queue in its turn among the other keys.
  void PressBreak(host::KeyQueue& queue) const {
    if (breakFrom == BreakFrom::Signal) {
      machine::Keyboard::PressBreak();
    } else {
      queue.Push(host::HostKey{host::HostKey::Kind::CtrlBreak, std::nullopt, std::nullopt, false});
    }
  }

  host::Player*& player_;
  harness::FakeWallClock& clock_;
};

// Keys in runs: {3, SeekBack} is Left three times.
std::vector<PlayerKey> Runs(std::initializer_list<std::pair<std::size_t, PlayerKey>> runs) {
  std::vector<PlayerKey> keys;
  // Writes each key out as often as its count says: {3, SeekBack}, {1, Quit} becomes four keys,
  // Quit last.
  for (const auto& [count, key] : runs) keys.insert(keys.end(), count, key);
  return keys;
}

TEST(PlayerKeyBatch, EveryKeyReadTogetherIsActedOnInOrder) {
  using enum PlayerKey;
  // A seek or a step back costs one more pass, a step forward none. Three Lefts end at 2000 - 3 ×
  // 350 = 950 in pass 4. Twenty-one would go 7350 back and stop at 0, yet each press still runs
  // its pass, making 22. Two dots and a comma go to 2002 and back to 2001 in pass 2.
  const struct Case {
    const char* name;
    std::vector<PlayerKey> batch;  // read together at refresh 2000 of the first pass
    uint64_t passes;               // the program run this many times
    uint64_t lastShown;            // the refresh on the screen when q came
  } cases[] = {
      {"Left q", Runs({{1, SeekBack}, {1, Quit}}), 2, 2000 - fiveSeconds},
      {"Home q", Runs({{1, SeekStart}, {1, Quit}}), 2, 0},
      {"3 × Left q", Runs({{3, SeekBack}, {1, Quit}}), 4, 2000 - 3 * fiveSeconds},
      {"21 × Left q, clamped at the start", Runs({{21, SeekBack}, {1, Quit}}), 22, 0},
      {"Right Left Right q", Runs({{1, SeekForward}, {1, SeekBack}, {1, SeekForward}, {1, Quit}}), 4, 2000 + fiveSeconds},
      {"Space 35 × . q", Runs({{1, Pause}, {35, StepForward}, {1, Quit}}), 1, 2035},
      {"Space 35 × , q", Runs({{1, Pause}, {35, StepBack}, {1, Quit}}), 36, 2000 - 35},
      {"Space . . , q", Runs({{1, Pause}, {2, StepForward}, {1, StepBack}, {1, Quit}}), 2, 2001},
  };
  for (const Case& c : cases) {
    harness::FakeWallClock clock;
    host::Player* current = nullptr;
    KeyBatchDriver driver(current, clock);
    driver.batchAt = 2000;
    driver.batch = c.batch;
    host::PlayerSettings settings;
    settings.machine.fixedTime = noon;
    ResetShowState();
    // The driver is passed twice, in the list of front ends to see the refreshes and as the driver
    // to be asked for keys.
    host::Player player(settings, machine::DefaultHost(), {&driver}, clock, &driver);
    current = &player;
    // Quit stands last in each batch, so the code 255 comes just if the queue kept it through all
    // the passes before it.
    EXPECT_EQ(player.Play(show), 255) << c.name << ": q was lost";
    EXPECT_EQ(player.Passes(), c.passes) << c.name;
    ASSERT_FALSE(driver.shown.empty()) << c.name;
    EXPECT_EQ(driver.shown.back().second, c.lastShown) << c.name << " pass " << driver.shown.back().first << " of " << driver.shown.size();
  }
}

TEST(PlayerLoop, ACtrlBreakEndsTheLoopWith255AfterItsPassesCreditLine) {
  using BreakFrom = KeyBatchDriver::BreakFrom;
  const struct Case {
    const char* name;
    BreakFrom from;
    bool duringThePass;  // else while the credit line is held between passes
  } cases[] = {
      {"the window's, during a pass", BreakFrom::Queue, true},
      {"the terminal's, during a pass", BreakFrom::Signal, true},
      {"the window's, between passes", BreakFrom::Queue, false},
      {"the terminal's, between passes", BreakFrom::Signal, false},
  };
  for (const Case& c : cases) {
    harness::FakeWallClock clock;
    host::Player* current = nullptr;
    KeyBatchDriver driver(current, clock);
    // No batch of keys is set, so at this refresh the break comes alone, and just in the cases
    // that ask for it during the pass.
    driver.batchAt = 2000;
    driver.breakFrom = c.from;
    (c.duringThePass ? driver.breakWithBatch : driver.breakInFinalScreen) = true;
    host::PlayerSettings settings;
    settings.machine.fixedTime = noon;
    settings.loop = true;
    ResetShowState();
    host::Player player(settings, machine::DefaultHost(), {&driver}, clock, &driver);
    current = &player;
    EXPECT_EQ(player.Play(show), 255) << c.name;
    EXPECT_EQ(player.Passes(), 1u) << c.name << ": the loop went on";
    // Exactly one final screen: the break during a pass neither cuts the show off before its
    // credit line nor lets a second pass reach another.
    EXPECT_EQ(driver.finalScreens, 1) << c.name << ": the credit line was not held";
    EXPECT_TRUE(driver.breakPressed || driver.breakWithBatch) << c.name;
  }
}

TEST(TimeOfDayAfter, AddsVirtualTimeAndWrapsAtMidnight) {
  struct Case {
    platform::TimeOfDay start;
    machine::Tick ticks;
    platform::TimeOfDay expected;
  };
  // 62 seconds and three hundredths carry into the minutes, giving 12:01:02.03. One tick short of
  // a hundredth adds nothing, and 45 seconds from 23:59:30 pass midnight to 00:00:15, with no day
  // kept.
  const Case cases[] = {
      {{12, 0, 0, 0}, 0, {12, 0, 0, 0}},
      {{12, 0, 0, 0}, 62 * ticksPerSecond + ticksPerSecond / 100 * 3, {12, 1, 2, 3}},
      {{12, 0, 0, 0}, ticksPerSecond / 100 - 1, {12, 0, 0, 0}},  // whole hundredths, as DOS counts
      {{23, 59, 59, 99}, ticksPerSecond / 100, {0, 0, 0, 0}},
      {{23, 59, 30, 0}, 45 * ticksPerSecond, {0, 0, 15, 0}},
  };
  for (const Case& c : cases) {
    const platform::TimeOfDay got = host::TimeOfDayAfter(c.start, c.ticks);
    // Compares the four fields in one check, so a failure shows both times whole.
    EXPECT_EQ(std::tie(got.hours, got.minutes, got.seconds, got.hundredths),
              std::tie(c.expected.hours, c.expected.minutes, c.expected.seconds, c.expected.hundredths))
        << c.ticks << " ticks after " << int{c.start.hours} << ":" << int{c.start.minutes};
  }
}

TEST(SpeedSteps, DoubleAndHalveBetweenOneFrameASecondAndUnlimited) {
  EXPECT_EQ(host::FasterFrameTicks(ticksPerRefresh), ticksPerRefresh / 2);
  EXPECT_EQ(host::SlowerFrameTicks(ticksPerRefresh), ticksPerRefresh * 2);
  EXPECT_EQ(host::FasterFrameTicks(0), 0u) << "unlimited stays unlimited";
  EXPECT_EQ(host::SlowerFrameTicks(ticksPerSecond), ticksPerSecond) << "one frame a second is the slowest";
  // Starts at the usual speed and presses Faster until the ticks of a frame reach 0, which stands
  // for unlimited. The bound of 20 ends the loop should the steps never get there.
  machine::Tick ticks = ticksPerRefresh;
  int steps = 0;
  while (ticks != 0 && steps < 20) ticks = host::FasterFrameTicks(ticks), ++steps;
  EXPECT_EQ(ticks, 0u);
  EXPECT_LE(steps, 8) << "a few presses reach unlimited";
  // Slower from unlimited must come to a real speed, as doubling 0 would stay at 0. One press of
  // Faster then leads back to unlimited.
  EXPECT_GT(host::SlowerFrameTicks(0), 0u);
  EXPECT_EQ(host::FasterFrameTicks(host::SlowerFrameTicks(0)), 0u);
  EXPECT_EQ(host::SpeedText(0), "speed max");
  EXPECT_EQ(host::SpeedText(ticksPerRefresh), "speed 70.1 frames a second");
}


// A driver whose keys all come in one read: at refresh `at` of the first pass, the script's keys,
// then Esc, as a person typing fast or a terminal's one read brings them. What it was last told
// to show is noted.
class OneReadDriver final : public host::Driver {
 public:
  // Takes the keys without the Esc, which ReadKeys adds after them.
  OneReadDriver(std::vector<host::HostKey> keys, uint64_t at) : keys_(std::move(keys)), at_(at) {}

  bool Pace(uint64_t, bool) override { return true; }
  // Counts without moving the clock: with keys still in the queue the player has no reason to
  // wait, and the tests expect 0.
  void Wait(std::chrono::milliseconds) override { ++waits_; }
  void Draw(const host::IndexedPicture&, std::span<const std::string> lines) override {
    // The span does not own its strings, so they are copied to be looked at after the player has
    // finished.
    lines_.assign(lines.begin(), lines.end());
  }
  void ShowStatus(std::string_view title, bool) override { title_ = title; }
  void ReadKeys(host::KeyQueue& queue) override {
    // `reached_` falls back when a seek begins a new pass and then climbs past at_ again, so sent_
    // is needed to keep the keys from being sent a second time.
    if (sent_ || reached_ < at_) return;
    sent_ = true;
    // The whole script and the Esc enter the queue in one read, which is what the tests are about:
    // later keys wait while earlier ones run the show again.
    for (const host::HostKey& key : keys_) queue.Push(key);
    queue.Push(Key(PlayerKey::Quit));
  }

  // An ordinary key press with the two optional parts of a HostKey left empty.
  static host::HostKey Key(PlayerKey key) { return host::HostKey{host::HostKey::Kind::Key, key, std::nullopt, false}; }

  uint64_t reached_ = 0;  // the latest refresh, kept by the watch below
  int waits_ = 0;         // for keys, with some already read
  // Replaced at each Draw, so after Play this is the text of the last picture drawn.
  std::vector<std::string> lines_;
  std::string title_;

 private:
  std::vector<host::HostKey> keys_;
  uint64_t at_;
  bool sent_ = false;
};

struct OneReadCase {
  const char* name;
  std::vector<PlayerKey> keys;  // then Esc
  uint64_t quitAt;              // the refresh the player stands at when Esc is acted on
  const char* title;            // what the title says then
  const char* line;             // a line over the picture then
};

class PlayerKeysInOneRead : public ::testing::TestWithParam<OneReadCase> {};

TEST_P(PlayerKeysInOneRead, AreEachActedOnInOrderAndTheScreenSaysWhereEscLeftIt) {
  const OneReadCase& given = GetParam();
  // Pause comes first, so that the steps and chapter keys after it act on a show that stands
  // still.
  std::vector<host::HostKey> keys{OneReadDriver::Key(PlayerKey::Pause)};
  for (const PlayerKey key : given.keys) keys.push_back(OneReadDriver::Key(key));
  // The Home case is to be pressed while the show plays, so its Pause is taken out again. Reading
  // front() needs a case with at least one key.
  if (given.keys.front() == PlayerKey::SeekStart) keys.erase(keys.begin());  // playing, not paused
  OneReadDriver driver(keys, 300);
  // Notes refreshes whether or not the player is catching up, so that reached_ follows the machine
  // itself and at the end tells where it stopped.
  struct Watch final : machine::FrontEnd {
    explicit Watch(OneReadDriver& seen) : driver(seen) {}
    void Refresh(const machine::Vga&, uint64_t refresh, machine::Tick) override { driver.reached_ = refresh; }
    OneReadDriver& driver;
  } watch{driver};
  harness::FakeWallClock clock;
  host::PlayerSettings settings;
  settings.machine.fixedTime = noon;
  ResetShowState();
  host::Player player(settings, machine::DefaultHost(), {&watch}, clock, &driver);
  EXPECT_EQ(player.Play(show), 255);
  EXPECT_EQ(driver.reached_, given.quitAt);
  EXPECT_EQ(driver.waits_, 0) << "the player waited for keys it had already read";
  EXPECT_EQ(driver.title_, given.title);
  EXPECT_NE(std::find(driver.lines_.begin(), driver.lines_.end(), given.line), driver.lines_.end())
      << "no line '" << given.line << "' over the picture";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PlayerKeysInOneRead,
    ::testing::Values(OneReadCase{"ThirtyFiveDotsStepThirtyFiveRefreshes", std::vector(35, PlayerKey::StepForward),
                                  300 + 35, "tarvolink - 0:04 - The cloud - ended", "ended 0:04.7"},
                      OneReadCase{"ThirtyFiveCommasStepThirtyFiveBack", std::vector(35, PlayerKey::StepBack), 300 - 35,
                                  "tarvolink - 0:03 - The cloud - ended", "ended 0:03.7"},
                      OneReadCase{"HomeThenEscSaysTheStart", {PlayerKey::SeekStart}, 0, "tarvolink - 0:00 - The cloud - ended",
                                  "ended 0:00.0"},
                      OneReadCase{"TwoPgDnGoToTheThirdChapterAndSayIt", {PlayerKey::NextChapter, PlayerKey::NextChapter},
                                  1004, "tarvolink - 0:14 - The tunnel sweep - ended", "ended 0:14.3"},
                      OneReadCase{"PgUpPastTheFirstMomentsGoesToTheChaptersStart", {PlayerKey::PreviousChapter}, 0,
                                  "tarvolink - 0:00 - The cloud - ended", "ended 0:00.0"}),
    [](const ::testing::TestParamInfo<OneReadCase>& instance) { return std::string(instance.param.name); });

// A place chosen on a seek bar runs the show again to that refresh, playing or paused, and after
// the show's end plays it again from there.
TEST(PlayerSeekBar, RunsTheShowAgainToTheRefreshChosen) {
  // The last value of a Seek key is the refresh chosen. 1000 lies ahead of refresh 300 and 20
  // behind it, so both directions are covered. At 1000 the title still says The tunnel, as the
  // sweep begins at 1004.
  const struct Case {
    const char* name;
    std::vector<host::HostKey> keys;  // at refresh 300, then q
    uint64_t quitAt;
    const char* title;
  } cases[] = {
      {"playing", {host::HostKey(host::HostKey::Kind::Seek, std::nullopt, std::nullopt, false, 1000)}, 1000,
       "tarvolink - 0:14 - The tunnel - ended"},
      {"paused", {OneReadDriver::Key(PlayerKey::Pause), host::HostKey(host::HostKey::Kind::Seek, std::nullopt, std::nullopt, false, 20)},
       20, "tarvolink - 0:00 - The cloud - ended"},
  };
  for (const Case& given : cases) {
    SCOPED_TRACE(given.name);
    OneReadDriver driver(given.keys, 300);
    struct Watch final : machine::FrontEnd {
      explicit Watch(OneReadDriver& seen) : driver(seen) {}
      void Refresh(const machine::Vga&, uint64_t refresh, machine::Tick) override { driver.reached_ = refresh; }
      OneReadDriver& driver;
    } watch{driver};
    harness::FakeWallClock clock;
    host::PlayerSettings settings;
    settings.machine.fixedTime = noon;
    ResetShowState();
    host::Player player(settings, machine::DefaultHost(), {&watch}, clock, &driver);
    EXPECT_EQ(player.Play(show), 255);
    // Going ahead takes a new pass just as going back does: the show is run again from its start
    // up to the refresh chosen.
    EXPECT_EQ(player.Passes(), 2u);
    EXPECT_EQ(driver.reached_, given.quitAt);
    EXPECT_EQ(driver.title_, given.title);
  }
}

}  // namespace
