// The show timeline against the recording platform.
#include <gtest/gtest.h>

#include "show/show.h"
#include "tests/support/recording_platform.h"
#include "tests/support/scripted_random.h"

namespace {

TEST(Timeline, PresentsEveryFrameAndExitsWithZero) {
  fake::Reset();
  scripted::ResetDraws();
  EXPECT_EQ(fake::RunProgram(ProgramEntry), 0);
  EXPECT_EQ(fake::Calls(fake::Call::ScreenWritten).size(), 4210u + 1u);
}

}  // namespace
