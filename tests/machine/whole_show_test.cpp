// The whole show on the headless machine: what a run presents, leaves on the screen and costs in
// virtual time, what the collapse and the growth end in, and that a time of day reproduces it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <set>
#include <tuple>
#include <vector>

#include "machine/machine.h"
#include "points/point_set.h"
#include "points/projection.h"
#include "show/show.h"
#include "show/show_facts.h"
#include "tests/support/fnv1a.h"

namespace {

using machine::Tick;
using machine::ticksPerRefresh;

constexpr int screenWrites = show::screenWrites;              // the presents and the flash's copy
constexpr int lastStreamWrite = show::streamFrames;
constexpr int lastCollapseWrite = lastStreamWrite + show::morphFrames;  // the collapse's k = 100
constexpr int lastGrowthWrite = show::framesPresented;                  // the growth's k = 100
const std::set<int> hashedWrites = {1,  2, 501, 502, 2004, lastStreamWrite, lastStreamWrite + 1, lastCollapseWrite,
                                    lastCollapseWrite + 1, lastGrowthWrite, screenWrites};

bool IsGreyRamp(const machine::DacPalette& dac, int lastEntry) {
  for (int i = 0; i <= lastEntry; ++i) {
    const auto q = static_cast<uint8_t>(i / 4);
    const auto first = static_cast<std::size_t>(i) * 3;
    if (dac[first] != q || dac[first + 1] != q || dac[first + 2] != q) return false;
  }
  return true;
}

struct ShowRecord {
  int exitCode = -1;
  Tick end = 0;
  std::size_t freeMemoryAtEnd = 0;
  int writes = 0;
  std::map<int, uint64_t> videoHashAtWrite;
  bool rampAtFirstWrite = false;
  bool entries0To254KeptFromRefresh1 = true;
  std::vector<uint8_t> entry255AtRefresh;
  int refreshesShowingTheStrip = 0;
  PointSet liveAtCollapseEnd{};
  PointSet shownAtCollapseEnd{};
  PointSet shownAtGrowthEnd{};
  int litPixelsAtGrowthEnd = 0;
  machine::DacPalette finalDac{};
  machine::TextScreen finalText;
  uint8_t finalMode = 0;
};

class Recorder final : public machine::FrontEnd {
 public:
  explicit Recorder(ShowRecord& record) : record_(record) {}

  void Refresh(const machine::Vga& vga, uint64_t refresh, Tick) override {
    if (refresh >= 1 && !IsGreyRamp(vga.Dac(), 254)) record_.entries0To254KeptFromRefresh1 = false;
    record_.entry255AtRefresh.push_back(vga.Dac()[255 * 3]);
    if (!vga.InTextMode() && ShowsTheStrip(vga.Pixels())) ++record_.refreshesShowingTheStrip;
  }

  static bool ShowsTheStrip(std::span<const uint8_t, machine::pixelCount> pixels) {
    for (int row = 0; row <= 10; ++row) {
      for (int column = 0; column <= 255; ++column) {
        if (pixels[static_cast<std::size_t>(row * 320 + column)] != column) return false;
      }
    }
    return pixels[11 * 320] == 0 && pixels[256] == 0;
  }

  void ScreenWritten(const machine::Vga& vga, Tick) override {
    const int n = ++record_.writes;
    if (n == 1) record_.rampAtFirstWrite = IsGreyRamp(vga.Dac(), 255);
    if (hashedWrites.count(n) != 0) record_.videoHashAtWrite[n] = harness::Fnv1a(vga.Pixels());
    if (n == lastCollapseWrite) {
      record_.liveAtCollapseEnd = livePoints;
      record_.shownAtCollapseEnd = shownPoints;
    }
    if (n == lastGrowthWrite) {
      record_.shownAtGrowthEnd = shownPoints;
      record_.litPixelsAtGrowthEnd =
          static_cast<int>(std::count_if(vga.Pixels().begin(), vga.Pixels().end(), [](uint8_t p) { return p != 0; }));
    }
  }

 private:
  ShowRecord& record_;
};

ShowRecord RunShowOnce(platform::TimeOfDay time, Tick frameTicks = ticksPerRefresh) {
  ShowRecord record;
  Recorder recorder(record);
  machine::Settings settings;
  settings.fixedTime = time;
  settings.frameTicks = frameTicks;
  machine::Machine pc(settings, {&recorder});
  record.exitCode = pc.Run(ProgramEntry);
  record.end = pc.Now();
  record.freeMemoryAtEnd = pc.FreeMemory();
  record.finalDac = pc.Display().Dac();
  record.finalText = pc.Display().Text();
  record.finalMode = pc.Display().Mode();
  return record;
}

// Runs are cached: several tests look at the same show.
const ShowRecord& Show(platform::TimeOfDay time, Tick frameTicks = ticksPerRefresh) {
  static std::map<std::tuple<int, int, int, int, Tick>, ShowRecord> cache;
  const auto key = std::make_tuple(time.hours, time.minutes, time.seconds, time.hundredths, frameTicks);
  auto found = cache.find(key);
  if (found == cache.end()) found = cache.emplace(key, RunShowOnce(time, frameTicks)).first;
  return found->second;
}

constexpr platform::TimeOfDay noon{12, 0, 0, 0};
constexpr platform::TimeOfDay lastHundredth{23, 59, 59, 99};
constexpr platform::TimeOfDay midnight{0, 0, 0, 0};
constexpr platform::TimeOfDay seeds[] = {noon, lastHundredth, midnight};

// The seeding and the first particle frame take a frame's processor time: at the default speed
// the strip is up for the one refresh in between, at unlimited speed for none.
TEST(WholeShow, ThePaletteStripIsSeenUntilTheFirstFrame) {
  EXPECT_EQ(Show(noon).refreshesShowingTheStrip, 1);
  EXPECT_EQ(Show(noon, 0).refreshesShowingTheStrip, 0);
}

TEST(WholeShow, PresentsEveryFrameThenTheFlashAndExitsZero) {
  const ShowRecord& show = Show(noon);
  EXPECT_EQ(show.exitCode, 0);
  EXPECT_EQ(show.writes, screenWrites);
  EXPECT_EQ(show.freeMemoryAtEnd, machine::defaultFreeMemory);  // the Frame went back
}

TEST(WholeShow, EndsOnTheTextScreenWithTheCreditLineAlone) {
  const ShowRecord& show = Show(noon);
  EXPECT_EQ(show.finalMode, 0x03);
  const machine::TextScreen& text = show.finalText;
  EXPECT_EQ(text.RowText(0).substr(0, creditLine.size()), creditLine);
  for (int row = 0; row < machine::TextScreen::rows; ++row) {
    const std::string_view rest = row == 0 ? text.RowText(0).substr(creditLine.size()) : text.RowText(row);
    EXPECT_EQ(rest.find_first_not_of(' '), std::string_view::npos) << "row " << row;
  }
  EXPECT_EQ(text.Cell(0, static_cast<int>(creditLine.find("96")) - 1).character, 0x60);  // a grave accent
  EXPECT_EQ(text.CursorRow(), 1);
  EXPECT_EQ(text.CursorColumn(), 0);
}

TEST(WholeShow, LoadsTheGreyRampOnceAndFadesOnlyEntry255) {
  const ShowRecord& show = Show(noon);
  EXPECT_TRUE(show.rampAtFirstWrite);
  EXPECT_TRUE(show.entries0To254KeptFromRefresh1);
  EXPECT_TRUE(IsGreyRamp(show.finalDac, 254));
  EXPECT_EQ(show.finalDac[255 * 3], 0);
  EXPECT_EQ(show.finalDac[255 * 3 + 1], 0);
  EXPECT_EQ(show.finalDac[255 * 3 + 2], 0);
  // Entry 255 as the refreshes show it: white from the ramp on, then one level less each refresh
  // of the fade, ending black.
  std::vector<uint8_t> levels;
  for (std::size_t r = 1; r < show.entry255AtRefresh.size(); ++r) {
    if (levels.empty() || levels.back() != show.entry255AtRefresh[r]) levels.push_back(show.entry255AtRefresh[r]);
  }
  ASSERT_EQ(levels.size(), 64u);
  for (std::size_t i = 0; i < 64; ++i) EXPECT_EQ(levels[i], 63 - static_cast<int>(i));
}

// The moment WaitRetrace returns when entered at tick t: it polls every read cycle from t, the
// first poll at or after the end of the sync (this refresh's, unless it is over already) reads 0,
// and the call returns when that read's cycle ends.
Tick RetraceWaitEnds(Tick t) {
  const Tick syncEnd = (machine::retraceStartLine + machine::retraceLines) * machine::ticksPerLine;
  Tick target = t - t % ticksPerRefresh + syncEnd;
  if (t % ticksPerRefresh >= syncEnd) target += ticksPerRefresh;
  const Tick readsBefore = (target - t + machine::portReadTicks - 1) / machine::portReadTicks;
  return t + (readsBefore + 1) * machine::portReadTicks;
}

// What the stages add up to. Only three things cost virtual time: a frame's work at each of the
// 4,211 screen writes, the DelayMs pauses (202 × 5 ms in the morphs, 20 ms of hold, 64 × 10 ms in
// the fade: 1,670 ms) and the port reads of the fade's 64 retrace waits. Nothing before the fade
// reads a port, so the fade starts at 4,211 frames + 1,030 ms; each of its steps then waits for
// the retrace and pauses 10 ms; nothing after it costs time.
Tick ExpectedShowTicks(Tick frameTicks) {
  Tick t = screenWrites * frameTicks + show::pausesBeforeFadeMs * machine::ticksPerMillisecond;
  for (int step = 0; step < show::fadeSteps; ++step) t = RetraceWaitEnds(t) + show::fadeStepPauseMs * machine::ticksPerMillisecond;
  return t;
}

class WholeShowTime : public ::testing::TestWithParam<Tick> {};

TEST_P(WholeShowTime, IsWhatTheStagesAddUpTo) {
  const Tick frameTicks = GetParam();
  const Tick end = Show(noon, frameTicks).end;
  EXPECT_EQ(end, ExpectedShowTicks(frameTicks));
  // Whatever the alignment, the 64 waits cost at most one refresh and two read cycles each, less
  // the 10 ms pause that precedes all but the first.
  const Tick fixed = screenWrites * frameTicks +
                     (show::pausesBeforeFadeMs + show::fadeSteps * show::fadeStepPauseMs) * machine::ticksPerMillisecond;
  ASSERT_GT(end, fixed);
  EXPECT_LE(end - fixed, 64 * (ticksPerRefresh + 2 * machine::portReadTicks) - 63 * 10 * machine::ticksPerMillisecond);
}

INSTANTIATE_TEST_SUITE_P(Speeds, WholeShowTime,
                         ::testing::Values(ticksPerRefresh,  // the default: every frame one refresh
                                           Tick{0},          // --speed max
                                           Tick{1'000'003}), // a frame cost off the read cycle's grid
                         [](const ::testing::TestParamInfo<Tick>& instance) {
                           return instance.param == 0 ? std::string("Max") : "Ticks" + std::to_string(instance.param);
                         });

// At the default speed all costs are multiples of the 25-tick read, so every wait ends exactly 25
// ticks after a sync: the fade starts 67,850 ticks into refresh 4,283, its waits end in refreshes
// 4,283 to 4,346, and the last pause ends 223,775 ticks into refresh 4,347 — about 62.03 s.
TEST(WholeShowTime, AtTheDefaultSpeedIsOneAndAHalfBillionTicks) {
  EXPECT_EQ(Show(noon).end, 4347 * ticksPerRefresh + 223'775);
  EXPECT_EQ(Show(noon).end, 1'561'666'175u);
  EXPECT_EQ(Show(noon).end / ticksPerRefresh + 1, show::defaultShowRefreshes);  // refreshes 0 to 4,347
}

int Sign(int16_t v) { return (v > 0) - (v < 0); }

class WholeShowSeeds : public ::testing::TestWithParam<platform::TimeOfDay> {};

// Every coordinate ends at 0 or one unit from it on the side it came from. The one exception is
// the depth of a particle the stream never re-seeds (live X and Y both 0): its step is large
// enough for step × k to wrap; it stays at the screen centre whatever its depth.
TEST_P(WholeShowSeeds, CollapseEndsInAClusterAroundTheOrigin) {
  const ShowRecord& show = Show(GetParam());
  const PointSet& live = show.liveAtCollapseEnd;
  const PointSet& shown = show.shownAtCollapseEnd;
  std::set<std::tuple<int16_t, int16_t, int16_t>> positions;
  int stuck = 0;
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    const bool centred = live.X[i] == 0 && live.Y[i] == 0;
    EXPECT_TRUE(shown.X[i] == 0 || shown.X[i] == Sign(live.X[i])) << "point " << i << " X " << shown.X[i];
    EXPECT_TRUE(shown.Y[i] == 0 || shown.Y[i] == Sign(live.Y[i])) << "point " << i << " Y " << shown.Y[i];
    if (centred) {
      ++stuck;
      continue;
    }
    EXPECT_TRUE(shown.Z[i] == 0 || shown.Z[i] == Sign(live.Z[i])) << "point " << i << " Z " << shown.Z[i];
    positions.emplace(shown.X[i], shown.Y[i], shown.Z[i]);
  }
  EXPECT_LE(positions.size(), 27u);
  EXPECT_LE(stuck, 2) << "particles left at the centre";
}

TEST_P(WholeShowSeeds, FinalGrowthFrameShowsBetween278And566Points) {
  const ShowRecord& show = Show(GetParam());
  const PointSet& shown = show.shownAtGrowthEnd;
  int visible = 0;
  for (uint16_t i = 0; i <= lastPoint; ++i) {
    if (ProjectPoint(shown.X[i], shown.Y[i], shown.Z[i]).visible) ++visible;
  }
  EXPECT_GE(visible, 278);
  EXPECT_LE(visible, 566);
  // What reached video memory: those points, some of them on one pixel.
  EXPECT_GT(show.litPixelsAtGrowthEnd, 0);
  EXPECT_LE(show.litPixelsAtGrowthEnd, visible);
}

INSTANTIATE_TEST_SUITE_P(TimesOfDay, WholeShowSeeds, ::testing::ValuesIn(seeds),
                         [](const ::testing::TestParamInfo<platform::TimeOfDay>& instance) {
                           const platform::TimeOfDay& time = instance.param;
                           return "At" + std::to_string(time.hours) + "h" + std::to_string(time.minutes) + "m" +
                                  std::to_string(time.seconds) + "s" + std::to_string(time.hundredths);
                         });

TEST(WholeShowDeterminism, TheSameTimeOfDayGivesTheSameFrames) {
  const ShowRecord first = RunShowOnce(noon);
  const ShowRecord second = RunShowOnce(noon);
  ASSERT_EQ(first.videoHashAtWrite.size(), hashedWrites.size());
  for (const int write : hashedWrites) {
    EXPECT_EQ(first.videoHashAtWrite.at(write), second.videoHashAtWrite.at(write)) << "screen write " << write;
  }
}

TEST(WholeShowDeterminism, AnotherTimeOfDayGivesOtherFrames) {
  const platform::TimeOfDay oneHundredthLater{12, 0, 0, 1};
  const ShowRecord& first = Show(noon);
  const ShowRecord second = RunShowOnce(oneHundredthLater);
  for (const int write : {1, 2004, lastStreamWrite, lastGrowthWrite}) {
    EXPECT_NE(first.videoHashAtWrite.at(write), second.videoHashAtWrite.at(write)) << "screen write " << write;
  }
  // The flash looks the same whatever the seed.
  EXPECT_EQ(first.videoHashAtWrite.at(screenWrites), second.videoHashAtWrite.at(screenWrites));
}

TEST(WholeShowDeterminism, TheFramesDoNotDependOnTheSpeed) {
  const ShowRecord& atRefresh = Show(noon);
  const ShowRecord& atMax = Show(noon, 0);
  EXPECT_EQ(atRefresh.videoHashAtWrite, atMax.videoHashAtWrite);
}

}  // namespace
