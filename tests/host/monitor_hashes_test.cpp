// The hash list: a line exactly when what the monitor shows changes, and the final screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/hashes/monitor_hashes.h"
#include "machine/vga.h"

namespace {

TEST(MonitorHashes, Fnv1aIsTheStandardOne) {
  const std::string a = "a";
  EXPECT_EQ(host::Fnv1a({}), host::fnvOffsetBasis);
  EXPECT_EQ(host::Fnv1a({reinterpret_cast<const uint8_t*>(a.data()), a.size()}), 0xaf63dc4c8601ec8cull);
  EXPECT_EQ(host::HashLine(4348, true, 0x884cccf6e7cfdd1a), "4348 T 884cccf6e7cfdd1a");
  EXPECT_EQ(host::HashLine(1, false, 0x1f), "1 G 000000000000001f");
}

// A VGA, the hash front end, and the refreshes that produced a line.
class HashList : public ::testing::Test {
 protected:
  HashList() : hashes_([this](std::string_view line) { lines_.emplace_back(line); }) {}
  std::vector<uint64_t> RefreshesWithLines() const {
    std::vector<uint64_t> refreshes;
    for (const std::string& line : lines_) refreshes.push_back(std::stoull(line));
    return refreshes;
  }
  void Refresh(uint64_t refresh) { hashes_.Refresh(vga_, refresh, refresh * machine::ticksPerRefresh); }

  machine::Vga vga_;
  std::vector<std::string> lines_;
  host::MonitorHashes hashes_;
};

TEST_F(HashList, GraphicsLinesForPixelsAndForTheDacAlone) {
  vga_.SetMode(0x13);
  Refresh(0);
  Refresh(1);                // nothing changed
  vga_.Pixels()[123] = 7;
  Refresh(2);                // a pixel
  vga_.WriteDacIndex(7);
  vga_.WriteDacData(63);
  Refresh(3);                // the DAC alone, as in a fade
  Refresh(4);
  EXPECT_EQ(RefreshesWithLines(), (std::vector<uint64_t>{0, 2, 3}));
  EXPECT_EQ(lines_[0][2], 'G');
}

TEST_F(HashList, TextLinesForTheCursorBlinkAndTheModeSwitch) {
  for (uint64_t refresh = 0; refresh < 40; ++refresh) Refresh(refresh);  // blinks at 16 and 32
  vga_.SetMode(0x13);
  Refresh(40);
  vga_.SetMode(0x03);
  vga_.Text().Write("A");
  hashes_.ProgramEnded(vga_, 40 * machine::ticksPerRefresh + 5, 0);  // shown from refresh 41
  EXPECT_EQ(RefreshesWithLines(), (std::vector<uint64_t>{0, 16, 32, 40, 41}));
  EXPECT_EQ(lines_[3][3], 'G');
  EXPECT_EQ(lines_[4][3], 'T');
  EXPECT_NE(lines_[0].substr(5), lines_[4].substr(5));  // the character and the cursor's move
}

}  // namespace
