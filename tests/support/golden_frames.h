// The pinned frames of a show at noon: the hashes of video memory and the DAC at chosen screen
// writes, as a fresh process draws them. Update a constant only for a change meant to alter the
// picture.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>

#include "machine/front_end.h"
#include "machine/vga.h"
#include "tests/support/fnv1a.h"

namespace golden {

// The hash of what the VGA holds: its pixels, then its DAC.
inline uint64_t HashOf(const machine::Vga& vga) { return harness::Fnv1a(vga.Dac(), harness::Fnv1a(vga.Pixels())); }

// Quicker, a word at a time, for tests that hash every refresh of several runs.
inline uint64_t QuickHash(const machine::Vga& vga) {
  uint64_t hash = harness::fnv1aOffsetBasis;
  const auto pixels = vga.Pixels();
  for (std::size_t at = 0; at < pixels.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, pixels.data() + at, 8);
    hash = (hash ^ word) * 1099511628211ULL;
    hash ^= hash >> 29;
  }
  return harness::Fnv1a(vga.Dac(), hash);
}

// Screen writes worth pinning, and their hashes: one in each emitter phase, the collapse's end,
// the cylinder, the flash.
inline const std::map<int, uint64_t> framesAtNoon = {
    {1, 0xcacf1f404b810186ULL},    {250, 0xbe0e67437646ca56ULL},  {751, 0xd053ace4f78e4285ULL},
    {1252, 0xe1b4c670ac90f5fbULL}, {1753, 0x6c406d60a74267caULL}, {2254, 0xa5c31f3fd7693678ULL},
    {2755, 0x2e513a796f038268ULL}, {3256, 0xae6472a93b3af514ULL}, {3757, 0x73a56361b85a0503ULL},
    {4008, 0xead1cc5792406ea3ULL}, {4109, 0x102dc88546477767ULL}, {4210, 0x32680885b637395aULL},
    {4211, 0xd9d951e9b542a725ULL},
};

// Hashes the VGA at each pinned screen write.
class FrameHasher final : public machine::FrontEnd {
 public:
  void ScreenWritten(const machine::Vga& vga, machine::Tick) override {
    ++writes_;
    if (framesAtNoon.contains(writes_)) hashes[writes_] = HashOf(vga);
  }
  std::map<int, uint64_t> hashes;

 private:
  int writes_ = 0;
};

}  // namespace golden
