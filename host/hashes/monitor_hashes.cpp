// Hashing what the monitor shows, refresh by refresh, and writing a line when it changes.
#include "host/hashes/monitor_hashes.h"

#include <cstdio>

#include "host/picture/indexed_picture.h"

namespace host {

// Flattens a refresh's picture into bytes, compares them with the last picture handed out, and
// hashes and emits a line only when they differ. Refresh does this with two buffers kept between
// calls; ProgramEnded sends the final screen the same way, numbered one after the last refresh
// seen.
uint64_t Fnv1a(std::span<const uint8_t> bytes, uint64_t hash) {
  constexpr uint64_t prime = 0x100000001b3;
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * prime;
  return hash;
}

void MonitorBytes(const machine::Vga& vga, uint64_t refresh, std::vector<uint8_t>& bytes) {
  bytes.clear();
  if (!vga.InTextMode()) {
    const auto pixels = vga.Pixels();
    bytes.insert(bytes.end(), pixels.begin(), pixels.end());
    bytes.insert(bytes.end(), vga.Dac().begin(), vga.Dac().end());
    return;
  }
  const machine::TextScreen& text = vga.Text();
  for (int row = 0; row < machine::TextScreen::rows; ++row) {
    for (int column = 0; column < machine::TextScreen::columns; ++column) {
      const machine::TextCell& cell = text.Cell(row, column);
      bytes.push_back(cell.character);
      bytes.push_back(cell.attribute);
    }
  }
  bytes.push_back(static_cast<uint8_t>(text.CursorRow()));
  bytes.push_back(static_cast<uint8_t>(text.CursorColumn()));
  // With the blink phase among the bytes, a text screen that is otherwise still counts as changed
  // when the cursor blinks.
  bytes.push_back(CursorVisibleAt(refresh) ? 1 : 0);
}

std::string HashLine(uint64_t refresh, bool text, uint64_t hash) {
  // At most 20 digits, a space, the letter, a space, 16 digits and the terminator: 40 bytes.
  char line[48];
  std::snprintf(line, sizeof line, "%llu %c %016llx", static_cast<unsigned long long>(refresh), text ? 'T' : 'G',
                static_cast<unsigned long long>(hash));
  return line;
}

void MonitorHashes::Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) {
  nextRefresh_ = refresh + 1;
  MonitorBytes(vga, refresh, current_);
  const bool text = vga.InTextMode();
  // Whole pictures are compared, not hashes, so a collision cannot hide a change; any_ lets the
  // first one through.
  if (any_ && text == shownText_ && current_ == shown_) return;
  out_(HashLine(refresh, text, Fnv1a(current_)));
  // Only after the hash has read current_; the swap keeps both buffers' room.
  shown_.swap(current_);
  shownText_ = text;
  any_ = true;
}

void MonitorHashes::ProgramEnded(const machine::Vga& vga, machine::Tick now, int) { Refresh(vga, nextRefresh_, now); }

}  // namespace host
