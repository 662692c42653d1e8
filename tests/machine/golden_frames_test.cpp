// Golden checks: a show with a fixed time of day gives frames whose hashes are pinned here, so
// that any change to what the show draws, however small, is caught. The actual hash is printed on
// a mismatch; update a constant only for a change that is meant to alter the picture.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "machine/machine.h"
#include "show/show.h"
#include "tests/support/fnv1a.h"

namespace {

// Screen writes worth pinning: one in each emitter phase, the collapse's end, the cylinder, the flash.
constexpr int pinnedWrites[] = {1, 250, 751, 1252, 1753, 2254, 2755, 3256, 3757, 4008, 4109, 4210, 4211};

class FrameHasher final : public machine::FrontEnd {
 public:
  void ScreenWritten(const machine::Vga& vga, machine::Tick) override {
    ++writes_;
    for (const int n : pinnedWrites) {
      if (n == writes_) {
        hashes[n] = harness::Fnv1a(vga.Dac(), harness::Fnv1a(vga.Pixels()));
      }
    }
  }
  std::map<int, uint64_t> hashes;

 private:
  int writes_ = 0;
};

TEST(GoldenFrames, AShowAtNoonDrawsThePinnedFrames) {
  const std::map<int, uint64_t> expected = {
      {1, 0xcacf1f404b810186ULL},
      {250, 0xbe0e67437646ca56ULL},
      {751, 0xd053ace4f78e4285ULL},
      {1252, 0xe1b4c670ac90f5fbULL},
      {1753, 0x6c406d60a74267caULL},
      {2254, 0xa5c31f3fd7693678ULL},
      {2755, 0x2e513a796f038268ULL},
      {3256, 0xae6472a93b3af514ULL},
      {3757, 0x73a56361b85a0503ULL},
      {4008, 0xead1cc5792406ea3ULL},
      {4109, 0x102dc88546477767ULL},
      {4210, 0x32680885b637395aULL},
      {4211, 0xd9d951e9b542a725ULL},
  };
  FrameHasher hasher;
  machine::Settings settings;
  settings.fixedTime = platform::TimeOfDay{12, 0, 0, 0};
  machine::Machine pc(settings, {&hasher});
  ASSERT_EQ(pc.Run(ProgramEntry), 0);
  for (const auto& [write, hash] : expected) {
    EXPECT_EQ(hasher.hashes[write], hash) << "screen write " << write << ": actual 0x" << std::hex
                                          << hasher.hashes[write] << "ULL";
  }
}

}  // namespace
