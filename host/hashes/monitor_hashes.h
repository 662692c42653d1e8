// The monitor's picture as a list of hashes, one line per display refresh at which it changed:
// the proof that two builds of the show (native, WebAssembly) put the same frames on the screen
// at the same refreshes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "machine/front_end.h"

namespace host {

// 64-bit FNV-1a, carried on from `hash` over `bytes`.
inline constexpr uint64_t fnvOffsetBasis = 0xcbf29ce484222325;
uint64_t Fnv1a(std::span<const uint8_t> bytes, uint64_t hash = fnvOffsetBasis);

// What the monitor shows during a refresh, as the bytes that are hashed. Graphics: the 64,000
// pixels, then the 768 DAC bytes (6-bit levels as written). Text: the 2,000 cells as character
// and attribute (4,000 bytes), then the cursor's row and column and its blink phase (1 shown,
// 0 hidden), one byte each. Reuses `bytes`' room.
void MonitorBytes(const machine::Vga& vga, uint64_t refresh, std::vector<uint8_t>& bytes);

// "1234 G 0123456789abcdef": the refresh's number, G for graphics or T for text, the hash in 16
// lower-case hex digits.
std::string HashLine(uint64_t refresh, bool text, uint64_t hash);

// A front end that hands one line to `out` (without a line break) for refresh 0 and for every
// later refresh whose picture differs from the one before. The program's final screen is what the
// monitor shows from the refresh after its end on: it is hashed as that refresh.
class MonitorHashes final : public machine::FrontEnd {
 public:
  explicit MonitorHashes(std::function<void(std::string_view line)> out) : out_(std::move(out)) {}

  void Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick now) override;
  void ProgramEnded(const machine::Vga& vga, machine::Tick now, int exitCode) override;

 private:
  std::function<void(std::string_view)> out_;
  std::vector<uint8_t> shown_, current_;  // the last picture handed out, and this refresh's
  bool shownText_ = false;
  bool any_ = false;
  uint64_t nextRefresh_ = 0;
};

}  // namespace host
