// Running the program again in one process, as the player does to seek and to loop: after
// ResetShowState each run draws exactly what a fresh process draws, whatever the run before it
// left behind (a whole show, one cut short mid-stream or mid-morph, another time of day).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "display/frame.h"
#include "machine/machine.h"
#include "points/particles.h"
#include "points/point_set.h"
#include "runtime/console.h"
#include "show/show.h"
#include "tables/trig_tables.h"
#include "tests/support/golden_frames.h"
#include "tests/support/machine_program.h"

namespace {

// Every refresh and every screen write of a run, hashed in order, and the run's end.
struct RunTrace {
  std::vector<uint64_t> refreshes;
  std::vector<uint64_t> writes;
  std::map<int, uint64_t> pinned;
  machine::Tick end = 0;
  int exitCode = -1;
};

RunTrace TraceRun(platform::TimeOfDay time, std::optional<uint64_t> stopAtRefresh = std::nullopt) {
  ResetShowState();
  RunTrace trace;
  harness::CallbackFrontEnd tracer;
  tracer.onRefresh = [&](const machine::Vga& vga, uint64_t refresh, machine::Tick) {
    if (stopAtRefresh && refresh == *stopAtRefresh) throw machine::ProgramStop{255};
    trace.refreshes.push_back(golden::QuickHash(vga));
  };
  tracer.onScreenWritten = [&](const machine::Vga& vga, machine::Tick) { trace.writes.push_back(golden::QuickHash(vga)); };
  golden::FrameHasher hasher;
  machine::Settings settings;
  settings.fixedTime = time;
  machine::Machine pc(settings, {&tracer, &hasher});
  trace.exitCode = pc.Run(ProgramEntry);
  trace.end = pc.Now();
  trace.pinned = hasher.hashes;
  return trace;
}

constexpr platform::TimeOfDay noon{12, 0, 0, 0};
constexpr platform::TimeOfDay evening{21, 7, 0, 50};

void ExpectTheSameRun(const RunTrace& run, const RunTrace& fresh, const char* which) {
  EXPECT_EQ(run.exitCode, fresh.exitCode) << which;
  EXPECT_EQ(run.end, fresh.end) << which;
  EXPECT_EQ(run.writes.size(), fresh.writes.size()) << which;
  EXPECT_TRUE(run.writes == fresh.writes) << which << ": a screen write differs";
  EXPECT_TRUE(run.refreshes == fresh.refreshes) << which << ": a refresh differs";
  for (const auto& [write, hash] : golden::framesAtNoon) {
    EXPECT_EQ(run.pinned.at(write), hash) << which << ", screen write " << write;
  }
}

TEST(ShowAgain, TheSecondAndThirdWholeRunsDrawTheFreshProcesssFrames) {
  const RunTrace first = TraceRun(noon);
  ASSERT_EQ(first.exitCode, 0);
  ExpectTheSameRun(TraceRun(noon), first, "the second run");
  ExpectTheSameRun(TraceRun(noon), first, "the third run");
}

// A run the player cuts short leaves the show's state wherever it was: in the stream, in the
// growth (the turn tables in place of the degree entries), in the fade.
TEST(ShowAgain, ARunAfterOneCutShortAtAnyStageIsTheFreshOne) {
  const RunTrace fresh = TraceRun(noon);
  const uint64_t lastRefresh = fresh.refreshes.size() - 1;
  for (const uint64_t stop : {uint64_t{2000}, lastRefresh - 90, lastRefresh - 20}) {
    const RunTrace cut = TraceRun(evening, stop);
    EXPECT_EQ(cut.exitCode, 255);
    ExpectTheSameRun(TraceRun(noon), fresh, ("after a run cut at refresh " + std::to_string(stop)).c_str());
  }
}

TEST(ShowAgain, AnotherTimeOfDayInBetweenChangesNothingAfterIt) {
  const RunTrace fresh = TraceRun(noon);
  const RunTrace other = TraceRun(evening);
  EXPECT_FALSE(other.writes == fresh.writes) << "another seed draws another show";
  ExpectTheSameRun(TraceRun(noon), fresh, "the run after another time of day");
}

bool AllZero(const void* bytes, std::size_t size) {
  const auto* byte = static_cast<const uint8_t*>(bytes);
  return std::all_of(byte, byte + size, [](uint8_t b) { return b == 0; });
}

// What a fresh load holds, whatever a run cut short in the middle of the stream left behind.
TEST(ShowAgain, TheResetLeavesTheStateAsAFreshLoadHasIt) {
  TraceRun(evening, 2000);
  ASSERT_NE(frame, nullptr) << "the run was cut before it released its frame";
  breakPending = 1;
  ResetShowState();
  EXPECT_EQ(frame, nullptr);
  EXPECT_TRUE(AllZero(&livePoints, sizeof livePoints));
  EXPECT_TRUE(AllZero(&shownPoints, sizeof shownPoints));
  EXPECT_TRUE(AllZero(&morphStep, sizeof morphStep));
  EXPECT_EQ(emitterMode, EmitterMode::Cloud);
  EXPECT_EQ(emitAngle, 0);
  EXPECT_TRUE(AllZero(SineTable, sizeof SineTable));
  EXPECT_TRUE(AllZero(CosineTable, sizeof CosineTable));
  EXPECT_EQ(breakPending, 0);
}

}  // namespace
