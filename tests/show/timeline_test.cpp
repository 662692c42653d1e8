// The show timeline against the recording platform: the stages as they show at the seam, Ctrl-Break,
// the start in a graphics mode and the frame block that cannot be allocated.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "points/particles.h"
#include "points/point_set.h"
#include "show/show.h"
#include "show/show_facts.h"
#include "tables/trig_tables.h"
#include "tests/support/recording_platform.h"
#include "tests/support/scripted_random.h"

namespace {

using fake::Call;
using fake::Event;

constexpr int lastStreamWrite = show::streamFrames;
constexpr int lastCollapseWrite = lastStreamWrite + show::morphFrames;

const char* NameOf(Call call) {
  switch (call) {
    case Call::BiosSetMode: return "BiosSetMode";
    case Call::BiosGetMode: return "BiosGetMode";
    case Call::PortWrite: return "PortWrite";
    case Call::PortRead: return "PortRead";
    case Call::VideoMemory: return "VideoMemory";
    case Call::ScreenWriteStarts: return "ScreenWriteStarts";
    case Call::ScreenWritten: return "ScreenWritten";
    case Call::HeapAllocate: return "HeapAllocate";
    case Call::HeapRelease: return "HeapRelease";
    case Call::FillMemory: return "FillMemory";
    case Call::DelayMs: return "DelayMs";
    case Call::GetTimeOfDay: return "GetTimeOfDay";
    case Call::ConsoleWrite: return "ConsoleWrite";
    case Call::WriteStandardOutput: return "WriteStandardOutput";
    case Call::KeyAvailable: return "KeyAvailable";
    case Call::ReadKey: return "ReadKey";
    case Call::GetBreakVector: return "GetBreakVector";
    case Call::SetBreakVector: return "SetBreakVector";
    case Call::ExitProcess: return "ExitProcess";
  }
  return "?";
}

std::string Describe(const Event& e) {
  return std::string(NameOf(e.call)) + "(" + std::to_string(e.first) + ", " + std::to_string(e.second) +
         (e.text.empty() ? "" : ", \"" + e.text + "\"") + ")";
}

bool Same(const Event& a, const Event& b) {
  return a.call == b.call && a.first == b.first && a.second == b.second && a.text == b.text;
}

// Reads the recorded calls in order; each Take names what it found when it does not match.
class CallReader {
 public:
  explicit CallReader(const std::vector<Event>& log) : log_(log) {}

  ::testing::AssertionResult Take(Call call, std::optional<uint32_t> first = {},
                                  std::optional<uint32_t> second = {}) {
    if (position_ >= log_.size()) {
      return ::testing::AssertionFailure() << "the log ended where " << NameOf(call) << " was due";
    }
    const Event& e = log_[position_];
    if (e.call != call || (first && e.first != *first) || (second && e.second != *second)) {
      return ::testing::AssertionFailure() << "call " << position_ << " is " << Describe(e) << ", not "
                                           << NameOf(call) << "(" << (first ? std::to_string(*first) : "*")
                                           << ", " << (second ? std::to_string(*second) : "*") << ")";
    }
    ++position_;
    return ::testing::AssertionSuccess();
  }

  // Takes every next call of this kind; returns how many there were.
  std::size_t TakeAll(Call call) {
    std::size_t count = 0;
    while (position_ < log_.size() && log_[position_].call == call) {
      ++position_;
      ++count;
    }
    return count;
  }

  // The text of every next console write, joined.
  std::string TakeConsoleText() {
    std::string text;
    while (position_ < log_.size() && log_[position_].call == Call::ConsoleWrite) text += log_[position_++].text;
    return text;
  }

  void SkipTo(std::size_t position) { position_ = std::min(position, log_.size()); }
  bool AtEnd() const { return position_ == log_.size(); }

 private:
  const std::vector<Event>& log_;
  std::size_t position_ = 0;
};

void PreviousBreakHandler() {}

constexpr uint32_t seedOfFixedTime = ((12 * 60 + 34) * 60 + 56) * 100 + 78;  // the fake's 12:34:56.78
const std::string creditText = std::string(creditLine) + "\r\n";

class Timeline : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    scripted::ResetDraws();
    fake::State().breakVector = PreviousBreakHandler;
    fake::State().keys = {0x1C0D, 0x3920};  // Enter and Space, typed before the show
    // The static state of earlier tests in this process must not hide a missing stage.
    std::fill(std::begin(SineTable), std::end(SineTable), int16_t{0});
    std::fill(std::begin(CosineTable), std::end(CosineTable), int16_t{0});
  }

  static int Run() { return fake::RunProgram(ProgramEntry); }
};

// The whole order of calls at the seam, stage by stage.
TEST_F(Timeline, RunsTheStagesInOrder) {
  ASSERT_EQ(Run(), 0);
  CallReader calls(fake::State().log);

  // Start-up: the console (already in text mode) and the Ctrl-Break vector.
  ASSERT_TRUE(calls.Take(Call::BiosGetMode));
  ASSERT_TRUE(calls.Take(Call::GetBreakVector));
  ASSERT_TRUE(calls.Take(Call::SetBreakVector));
  // 1 Frame, 2 Seed, (3 degree tables: nothing at the seam), 4 Graphics.
  ASSERT_TRUE(calls.Take(Call::HeapAllocate, show::frameBlockBytes));
  ASSERT_TRUE(calls.Take(Call::FillMemory, show::frameBlockBytes, 0));
  ASSERT_TRUE(calls.Take(Call::GetTimeOfDay));
  ASSERT_TRUE(calls.Take(Call::BiosSetMode, 0x13));
  // 5 Palette: 256 entries of four port writes each.
  for (uint32_t i = 0; i <= 255; ++i) {
    ASSERT_TRUE(calls.Take(Call::PortWrite, 0x3C8, i));
    for (int component = 0; component < 3; ++component) ASSERT_TRUE(calls.Take(Call::PortWrite, 0x3C9, i / 4));
  }
  // 6 Strip, straight into video memory; (7 particles: nothing at the seam).
  ASSERT_TRUE(calls.Take(Call::VideoMemory));
  // 8 Emitter phases: no pause, no retrace wait.
  for (int n = 0; n < show::streamFrames; ++n) {
    ASSERT_TRUE(calls.Take(Call::ScreenWriteStarts)) << "emitter frame " << n;
    ASSERT_TRUE(calls.Take(Call::VideoMemory)) << "emitter frame " << n;
    ASSERT_TRUE(calls.Take(Call::ScreenWritten)) << "emitter frame " << n;
  }
  // 10 Collapse and 14 Grow, 5 ms after each frame.
  for (int n = 0; n < 2 * show::morphFrames; ++n) {
    ASSERT_TRUE(calls.Take(Call::ScreenWriteStarts)) << "morph frame " << n;
    ASSERT_TRUE(calls.Take(Call::VideoMemory)) << "morph frame " << n;
    ASSERT_TRUE(calls.Take(Call::ScreenWritten)) << "morph frame " << n;
    ASSERT_TRUE(calls.Take(Call::DelayMs, show::morphFramePauseMs)) << "morph frame " << n;
  }
  // 15 Hold, 16 Flash.
  ASSERT_TRUE(calls.Take(Call::DelayMs, show::holdPauseMs));
  ASSERT_TRUE(calls.Take(Call::FillMemory, show::frameBlockBytes, 255));
  ASSERT_TRUE(calls.Take(Call::ScreenWriteStarts));
  ASSERT_TRUE(calls.Take(Call::VideoMemory));
  ASSERT_TRUE(calls.Take(Call::ScreenWritten));
  // 17 Fade: each step waits for a retrace, writes entry 255 and pauses 10 ms.
  for (uint32_t step = 0; step < show::fadeSteps; ++step) {
    ASSERT_GE(calls.TakeAll(Call::PortRead), 2u) << "fade step " << step;
    ASSERT_TRUE(calls.Take(Call::PortWrite, 0x3C8, 255)) << "fade step " << step;
    for (int component = 0; component < 3; ++component) {
      ASSERT_TRUE(calls.Take(Call::PortWrite, 0x3C9, 63 - step)) << "fade step " << step;
    }
    ASSERT_TRUE(calls.Take(Call::DelayMs, show::fadeStepPauseMs)) << "fade step " << step;
  }
  // 18 Text, 19 Release, 20 Credit, 21 Exit through the one exit path.
  ASSERT_TRUE(calls.Take(Call::BiosSetMode, 0x03));
  ASSERT_TRUE(calls.Take(Call::HeapRelease, show::frameBlockBytes));
  EXPECT_EQ(calls.TakeConsoleText(), creditText);
  ASSERT_TRUE(calls.Take(Call::SetBreakVector));
  ASSERT_TRUE(calls.Take(Call::ExitProcess, 0));
  EXPECT_TRUE(calls.AtEnd());

  for (const Event& read : fake::Calls(Call::PortRead)) EXPECT_EQ(read.first, 0x3DAu);
  EXPECT_EQ(fake::State().breakVector, PreviousBreakHandler);
  EXPECT_EQ(fake::State().keys.size(), 2u) << "the show never reads the keyboard";
  EXPECT_EQ(fake::State().standardOutput, "");
  EXPECT_EQ(fake::State().mode, 0x03);
}

// What the stages built by the moments the seam sees: the seed and the tables before the graphics
// mode, the strip until the first present, the modes of the phases, the turn tables and the
// cylinder between the two morph stages.
TEST_F(Timeline, BuildsEachStageBeforeTheNextOneShows) {
  struct Moments {
    int seedsAtTimeOfDay = -1;
    std::size_t drawsAtGraphicsMode = 99;
    int seedsAtGraphicsMode = -1;
    int16_t degreeSineAtGraphicsMode = 0;
    int16_t degreeCosineAtGraphicsMode = 0;
    int videoMemoryCalls = 0;
    std::vector<uint8_t> videoAtFirstPresent;
    int wrongModes = 0;
    PointSet afterLastEmitterFrame{};
    bool collapseStartsThere = false;
    std::size_t drawsBeforeMorph = 0;
    std::size_t drawsAtLastCollapseFrame = 0;
    int16_t sine64AtLastCollapseFrame = 0;
    int16_t sine64AtFirstGrowFrame = 0;
    std::size_t drawsAtFirstGrowFrame = 0;
  } seen;
  fake::State().onCall = [&](const Event& e) {
    if (e.call == Call::GetTimeOfDay) seen.seedsAtTimeOfDay = scripted::SeedCount();
    if (e.call == Call::BiosSetMode && e.first == 0x13) {
      seen.seedsAtGraphicsMode = scripted::SeedCount();
      seen.drawsAtGraphicsMode = scripted::DrawBounds().size();
      seen.degreeSineAtGraphicsMode = SineTable[90];
      seen.degreeCosineAtGraphicsMode = CosineTable[370];
    }
    if (e.call == Call::VideoMemory && ++seen.videoMemoryCalls == 2) {
      const auto& video = fake::State().video;
      seen.videoAtFirstPresent.assign(video.begin(), video.end());
    }
  };
  fake::State().onScreenWritten = [&](int n) {
    const std::size_t draws = scripted::DrawBounds().size();
    if (n <= lastStreamWrite && emitterMode != static_cast<EmitterMode>((n - 1) / 501)) ++seen.wrongModes;
    if (n == lastStreamWrite) {
      seen.afterLastEmitterFrame = livePoints;
      seen.drawsBeforeMorph = draws;
    }
    if (n == lastStreamWrite + 1) {
      seen.collapseStartsThere = std::memcmp(&shownPoints, &seen.afterLastEmitterFrame, sizeof shownPoints) == 0 &&
                                 std::memcmp(&livePoints, &seen.afterLastEmitterFrame, sizeof livePoints) == 0;
    }
    if (n == lastCollapseWrite) {
      seen.drawsAtLastCollapseFrame = draws;
      seen.sine64AtLastCollapseFrame = SineTable[64];
    }
    if (n == lastCollapseWrite + 1) {
      seen.drawsAtFirstGrowFrame = draws;
      seen.sine64AtFirstGrowFrame = SineTable[64];
    }
  };

  ASSERT_EQ(Run(), 0);

  EXPECT_EQ(seen.seedsAtTimeOfDay, 0);
  EXPECT_EQ(seen.seedsAtGraphicsMode, 1);
  EXPECT_EQ(scripted::SeedCount(), 1);
  EXPECT_EQ(scripted::LastSeed(), seedOfFixedTime);
  EXPECT_EQ(seen.drawsAtGraphicsMode, 0u) << "nothing is drawn before the particles are seeded";
  EXPECT_EQ(seen.degreeSineAtGraphicsMode, 256);
  EXPECT_EQ(seen.degreeCosineAtGraphicsMode, 252);

  ASSERT_EQ(seen.videoAtFirstPresent.size(), platform::videoMemorySize);
  std::vector<uint8_t> strip(platform::videoMemorySize, 0);
  for (std::size_t row = 0; row <= 10; ++row) {
    for (std::size_t column = 0; column <= 255; ++column) strip[row * 320 + column] = static_cast<uint8_t>(column);
  }
  EXPECT_TRUE(seen.videoAtFirstPresent == strip) << "the strip is not all the screen shows before the first present";

  EXPECT_EQ(seen.wrongModes, 0) << "phase m runs frames 501m + 1 to 501m + 501 in EmitterMode m";
  const std::vector<uint16_t>& bounds = scripted::DrawBounds();
  ASSERT_GE(bounds.size(), 3003u + 1001u);
  for (std::size_t n = 0; n < 3003; ++n) ASSERT_EQ(bounds[n], n % 3 == 2 ? 100 : 200) << "seeding draw " << n;
  EXPECT_TRUE(seen.collapseStartsThere) << "the collapse starts from the particles as the stream left them";
  EXPECT_EQ(seen.drawsAtLastCollapseFrame, seen.drawsBeforeMorph) << "the collapse draws nothing";
  EXPECT_EQ(seen.sine64AtLastCollapseFrame, 230) << "the collapse runs on the degree tables";
  EXPECT_EQ(seen.sine64AtFirstGrowFrame, 256) << "the turn tables are built before the growth";
  EXPECT_EQ(seen.drawsAtFirstGrowFrame, seen.drawsBeforeMorph + 1001);
  EXPECT_EQ(bounds.size(), seen.drawsBeforeMorph + 1001) << "the cylinder makes the last draws";
  EXPECT_TRUE(std::all_of(bounds.end() - 1001, bounds.end(), [](uint16_t b) { return b == 26; }));
}

// Ctrl-Break is only recorded during the show; it takes effect right after the credit line.
TEST_F(Timeline, ACtrlBreakDuringTheShowActsOnlyAfterTheCreditLine) {
  ASSERT_EQ(Run(), 0);
  const std::vector<Event> uninterrupted = fake::State().log;

  const struct {
    const char* what;
    std::vector<int> pressAtScreenWrites;
  } cases[] = {
      {"one press in the first frame", {1}},
      {"several presses, the last at the flash", {1, 2, 2, lastStreamWrite, 4100, show::screenWrites}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    fake::State().onScreenWritten = [&](int n) {
      if (std::find(c.pressAtScreenWrites.begin(), c.pressAtScreenWrites.end(), n) != c.pressAtScreenWrites.end()) {
        fake::PressBreak();
      }
    };
    ASSERT_EQ(Run(), 255);

    // Everything up to the credit line as in a show without a break.
    const std::vector<Event>& log = fake::State().log;
    const auto release = std::find_if(log.begin(), log.end(), [](const Event& e) { return e.call == Call::HeapRelease; });
    ASSERT_NE(release, log.end());
    const auto sameUntilRelease = static_cast<std::size_t>(release - log.begin()) + 1;
    ASSERT_GE(uninterrupted.size(), sameUntilRelease);
    for (std::size_t n = 0; n < sameUntilRelease; ++n) {
      ASSERT_TRUE(Same(log[n], uninterrupted[n])) << "call " << n << ": " << Describe(log[n]) << " instead of "
                                                  << Describe(uninterrupted[n]);
    }

    // Then the credit line and its line break, the keyboard emptied, "^C" on the next line, exit 255.
    CallReader calls(log);
    calls.SkipTo(sameUntilRelease);
    EXPECT_EQ(calls.TakeConsoleText(), creditText);
    for (int key = 0; key < 2; ++key) {
      ASSERT_TRUE(calls.Take(Call::KeyAvailable));
      ASSERT_TRUE(calls.Take(Call::ReadKey));
    }
    ASSERT_TRUE(calls.Take(Call::KeyAvailable));
    EXPECT_EQ(calls.TakeConsoleText(), "^C\r\n");
    ASSERT_TRUE(calls.Take(Call::SetBreakVector));
    ASSERT_TRUE(calls.Take(Call::ExitProcess, 255));
    EXPECT_TRUE(calls.AtEnd());
    EXPECT_EQ(fake::State().console, creditText + "^C\r\n");
    EXPECT_TRUE(fake::State().keys.empty());
    EXPECT_EQ(fake::State().breakVector, PreviousBreakHandler);
  }
}

// The console comes up in a text mode; any other mode found at start is switched to 03h first.
TEST_F(Timeline, AGraphicsStartModeIsSwitchedToTextBeforeTheFrameIsAcquired) {
  const struct {
    uint8_t startMode;
    bool switched;
  } cases[] = {
      {0x00, false}, {0x01, false}, {0x02, false}, {0x03, false}, {0x07, false},
      {0x04, true},  {0x0D, true},  {0x12, true},  {0x13, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "start mode " << static_cast<int>(c.startMode));
    SetUp();
    fake::State().mode = c.startMode;
    fake::State().freeMemory = 0;  // the run stops at the frame block: only the start-up matters here
    ASSERT_EQ(Run(), 203);
    CallReader calls(fake::State().log);
    ASSERT_TRUE(calls.Take(Call::BiosGetMode));
    if (c.switched) {
      ASSERT_TRUE(calls.Take(Call::BiosSetMode, 0x03));
    }
    ASSERT_TRUE(calls.Take(Call::GetBreakVector));
    ASSERT_TRUE(calls.Take(Call::SetBreakVector));
    ASSERT_TRUE(calls.Take(Call::HeapAllocate, show::frameBlockBytes));
    EXPECT_EQ(fake::Calls(Call::BiosSetMode).size(), c.switched ? 1u : 0u);
  }
}

TEST_F(Timeline, TooLittleMemoryForTheFrameEndsWithRuntimeError203) {
  fake::State().freeMemory = show::frameBlockBytes - 1;
  ASSERT_EQ(Run(), 203);

  CallReader calls(fake::State().log);
  ASSERT_TRUE(calls.Take(Call::BiosGetMode));
  ASSERT_TRUE(calls.Take(Call::GetBreakVector));
  ASSERT_TRUE(calls.Take(Call::SetBreakVector));
  ASSERT_TRUE(calls.Take(Call::HeapAllocate, show::frameBlockBytes));
  ASSERT_TRUE(calls.Take(Call::SetBreakVector));  // the vector is restored before the message
  ASSERT_TRUE(calls.Take(Call::WriteStandardOutput));
  ASSERT_TRUE(calls.Take(Call::ExitProcess, 203));
  EXPECT_TRUE(calls.AtEnd()) << "no seed, no table, no mode switch";

  EXPECT_THAT(fake::State().standardOutput,
              ::testing::MatchesRegex("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
  EXPECT_EQ(fake::State().console, "");
  EXPECT_EQ(fake::State().mode, 0x03);
  EXPECT_EQ(fake::State().breakVector, PreviousBreakHandler);
  EXPECT_EQ(scripted::SeedCount(), 0);
}

TEST_F(Timeline, ExactlyEnoughMemoryRunsTheWholeShow) {
  fake::State().freeMemory = show::frameBlockBytes;
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(fake::State().screenWrites, show::screenWrites);
  EXPECT_EQ(fake::State().console, creditText);
}

}  // namespace
