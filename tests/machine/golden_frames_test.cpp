// Golden checks: a show with a fixed time of day gives frames whose hashes are pinned
// (tests/support/golden_frames.h), so that any change to what the show draws, however small, is
// caught. The actual hash is printed on a mismatch.
#include <gtest/gtest.h>

#include "machine/machine.h"
#include "show/show.h"
#include "tests/support/golden_frames.h"

namespace {

TEST(GoldenFrames, AShowAtNoonDrawsThePinnedFrames) {
  golden::FrameHasher hasher;
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  machine::Machine pc(settings, {&hasher});
  ASSERT_EQ(pc.Run(ProgramEntry), 0);
  for (const auto& [write, hash] : golden::framesAtNoon) {
    EXPECT_EQ(hasher.hashes[write], hash) << "screen write " << write << ": actual 0x" << std::hex
                                          << hasher.hashes[write] << "ULL";
  }
}

}  // namespace
