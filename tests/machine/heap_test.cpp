// The machine's heap and the run-time error 203 when the Frame does not fit.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "machine/machine.h"
#include "show/show.h"
#include "show/show_facts.h"
#include "tests/support/recording_host.h"

namespace {

// Checks the heap's accounting and what the show does when its Frame does or does not fit. The
// first test calls Allocate and Release directly; the others set freeMemory, run ProgramEntry on a
// whole machine and look at the exit code, the host's standard output and the memory left. This
// empty function only lends its address, which identifies the break vector in place before the
// run.
void SentinelBreakVector() {}

TEST(Heap, GivesOutBlocksUpToTheFreeMemoryAndTakesThemBack) {
  machine::Settings settings;
  settings.freeMemory = 100'000;
  machine::Machine pc(settings, {});
  // A refused request returns null and takes nothing from the free total.
  EXPECT_EQ(pc.Allocate(100'001), nullptr);
  EXPECT_EQ(pc.FreeMemory(), 100'000u);
  uint8_t* const first = pc.Allocate(65'000);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(pc.FreeMemory(), 35'000u);
  EXPECT_EQ(pc.Allocate(35'001), nullptr);
  // A request for exactly what is left succeeds, while one byte more was refused just before.
  uint8_t* const second = pc.Allocate(35'000);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(pc.FreeMemory(), 0u);
  // The caller passes the block's size back, and the free total grows by it.
  pc.Release(first, 65'000);
  pc.Release(second, 35'000);
  EXPECT_EQ(pc.FreeMemory(), 100'000u);
  uint8_t unknown = 0;
  pc.Release(&unknown, 10);  // not a heap block: ignored
  EXPECT_EQ(pc.FreeMemory(), 100'000u);
}

class FrameDoesNotFit : public ::testing::TestWithParam<std::size_t> {};

TEST_P(FrameDoesNotFit, StopsInTheFirstStageWithRunTimeError203) {
  machine::Settings settings;
  settings.freeMemory = GetParam();
  int screenWrites = 0;
  struct Counter final : machine::FrontEnd {
    int* writes;
    explicit Counter(int* w) : writes(w) {}
    void ScreenWritten(const machine::Vga&, machine::Tick) override { ++*writes; }
  } counter(&screenWrites);
  harness::RecordingHost host;
  machine::Machine pc(settings, {&counter}, host);
  // Set before the run, so that finding it afterwards proves the program put back what it had
  // found.
  pc.SetBreakVector(SentinelBreakVector);

  const int exitCode = pc.Run(ProgramEntry);
  const std::string& standardOutput = host.standardOutput;

  EXPECT_EQ(exitCode, 203);
  EXPECT_THAT(standardOutput, ::testing::MatchesRegex("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\r\n"));
  EXPECT_EQ(pc.BreakVector(), &SentinelBreakVector);  // restored before the message
  // Nothing of the show ran: no graphics mode, no palette, no frame, no time spent, no text.
  EXPECT_EQ(pc.Display().Mode(), 0x03);
  EXPECT_TRUE(std::all_of(pc.Display().Dac().begin(), pc.Display().Dac().end(), [](uint8_t v) { return v == 0; }));
  EXPECT_EQ(screenWrites, 0);
  EXPECT_EQ(pc.Now(), 0u);
  EXPECT_EQ(pc.Display().Text().RowText(0), std::string(80, ' '));
  EXPECT_EQ(pc.FreeMemory(), GetParam());
}

// 64,999 bytes would hold the 64,000-byte image but not the block with its tail, so it is the
// whole block that has to fit.
INSTANTIATE_TEST_SUITE_P(FreeMemory, FrameDoesNotFit, ::testing::Values(0, 1, 64'999));

TEST(Heap, TheErrorAddressIsTheSameOnEveryRun) {
  std::string messages[2];
  for (std::string& message : messages) {
    machine::Settings settings;
    settings.freeMemory = 1000;
    harness::RecordingHost host;
    machine::Machine pc(settings, {}, host);
    pc.Run(ProgramEntry);
    message = host.standardOutput;
  }
  // Checked first, because two empty messages would also compare equal.
  EXPECT_THAT(messages[0], ::testing::StartsWith("Runtime error 203 at "));
  EXPECT_EQ(messages[0], messages[1]);
}

TEST(Heap, AFrameOfExactlyTheFreeMemoryRunsTheShowAndIsReturnedAtTheEnd) {
  machine::Settings settings;
  settings.freeMemory = show::frameBlockBytes;
  // Starts at 1 so that a show without a single screen write fails the check for 0 below.
  std::size_t freeDuringTheShow = 1;
  struct Watcher final : machine::FrontEnd {
    std::size_t* free;
    explicit Watcher(std::size_t* f) : free(f) {}
    void ScreenWritten(const machine::Vga&, machine::Tick) override { *free = machine::Machine::Current().FreeMemory(); }
  } watcher(&freeDuringTheShow);
  machine::Machine pc(settings, {&watcher});
  EXPECT_EQ(pc.Run(ProgramEntry), 0);
  EXPECT_EQ(freeDuringTheShow, 0u);
  EXPECT_EQ(pc.FreeMemory(), show::frameBlockBytes);
}

}  // namespace
