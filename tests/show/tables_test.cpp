// The sine and cosine tables: both builds, their reference entries, and the mixed state between.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "tables/trig_tables.h"

namespace {

// One reference row: the same index is checked in both tables, so a sine and cosine swapped for
// each other would show at most indices.
struct Entry {
  uint16_t index;
  int16_t sine;
  int16_t cosine;
};

// A value no build ever writes, so that an entry left unwritten shows.
constexpr int16_t unwritten = 0x7777;

// The tables are globals that outlive a test, so each fixture wipes them before building. The fill
// is 30,583, far outside ±256, which lets the range check catch a skipped entry.
void ClearTables() {
  std::fill(std::begin(SineTable), std::end(SineTable), unwritten);
  std::fill(std::begin(CosineTable), std::end(CosineTable), unwritten);
}

// The indices in first..last whose entry equals value.
std::vector<uint16_t> IndicesOf(const int16_t* table, int16_t value, uint16_t first, uint16_t last) {
  std::vector<uint16_t> found;
  // Both ends are included, and last must be a valid index of the table because nothing checks it
  // here. Matches come out in ascending order.
  for (uint16_t i = first; i <= last; ++i) {
    if (table[i] == value) found.push_back(i);
  }
  return found;
}

std::vector<uint16_t> IndexRun(uint16_t first, uint16_t last) {
  std::vector<uint16_t> run;
  for (uint16_t i = first; i <= last; ++i) run.push_back(i);
  return run;
}

// Takes a by value, so the append changes only a copy. The lower run has to come first, since
// vector equality compares in order and IndicesOf returns ascending indices.
std::vector<uint16_t> Joined(std::vector<uint16_t> a, const std::vector<uint16_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class DegreeTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTables();
    BuildDegreeTables();
  }
};

// Reproduces the mixed state: the turn build runs over finished degree tables, and the copies
// taken in between show which entries it left alone.
class TurnTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTables();
    BuildDegreeTables();
    // Must happen before BuildTurnTables, which overwrites the low part of the same two tables.
    std::copy(std::begin(SineTable), std::end(SineTable), degreeSine.begin());
    std::copy(std::begin(CosineTable), std::end(CosineTable), degreeCosine.begin());
    BuildTurnTables();
  }
  std::array<int16_t, trigTableSize> degreeSine{};
  std::array<int16_t, trigTableSize> degreeCosine{};
};

TEST_F(DegreeTables, HoldTheReferenceEntries) {
  // Entries are rounded to nearest: 256 × cos 30° is 221.7 and is stored as 222, where truncation
  // would give 221.
  const Entry reference[] = {
      {0, 0, 256},      {1, 4, 256},       {30, 128, 222},    {45, 181, 181},  {60, 222, 128},
      {90, 256, 0},     {135, 181, -181},  {180, 0, -256},    {225, -181, -181}, {270, -256, 0},
      {315, -181, 181}, {359, -4, 256},    {360, 0, 256},     {370, 44, 252},
  };
  for (const Entry& entry : reference) {
    EXPECT_EQ(SineTable[entry.index], entry.sine) << "sine " << entry.index;
    EXPECT_EQ(CosineTable[entry.index], entry.cosine) << "cosine " << entry.index;
  }
}

TEST_F(DegreeTables, FillEveryEntryWithinPlusMinus256) {
  for (uint16_t i = 0; i < trigTableSize; ++i) {
    EXPECT_TRUE(SineTable[i] >= -256 && SineTable[i] <= 256) << "sine " << i << " = " << SineTable[i];
    EXPECT_TRUE(CosineTable[i] >= -256 && CosineTable[i] <= 256) << "cosine " << i << " = " << CosineTable[i];
  }
}

TEST_F(DegreeTables, RepeatTheFirstTenDegreesAbove360) {
  for (uint16_t i = 360; i <= 370; ++i) {
    EXPECT_EQ(SineTable[i], SineTable[i - 360]) << "sine " << i;
    EXPECT_EQ(CosineTable[i], CosineTable[i - 360]) << "cosine " << i;
  }
  // The loop only compares the tables with themselves and would also pass if both ranges were
  // wrong alike, so two fixed values anchor it.
  EXPECT_EQ(SineTable[361], 4);
  EXPECT_EQ(CosineTable[370], 252);
}

TEST_F(DegreeTables, RoundValuesJustBelowZeroToZero) {
  // Rounding down instead of to nearest would give −1 here.
  EXPECT_EQ(SineTable[180], 0);   // −0.0019
  EXPECT_EQ(CosineTable[90], 0);  // −0.0009
}

TEST_F(DegreeTables, ReachPlusMinus256OverExactlyTheseRuns) {
  // 256 × sin 87° is 255.65 and rounds to 256, while 86° gives 255.38 and rounds to 255, so the
  // run starts at 87.
  EXPECT_EQ(IndicesOf(SineTable, 256, 0, 370), IndexRun(87, 93));
  EXPECT_EQ(IndicesOf(SineTable, -256, 0, 370), IndexRun(267, 273));
  // The peak at 0 shows only its upper half, 0 to 3; the one at 360 shows both halves because the
  // table continues to 370.
  EXPECT_EQ(IndicesOf(CosineTable, 256, 0, 370), Joined(IndexRun(0, 3), IndexRun(357, 363)));
  EXPECT_EQ(IndicesOf(CosineTable, -256, 0, 370), IndexRun(177, 183));
}

TEST_F(TurnTables, HoldTheReferenceEntries) {
  const Entry reference[] = {
      {0, 0, 256},       {1, 6, 256},       {26, 152, 206},     {27, 157, 202},    {32, 181, 181},
      {64, 256, 0},      {90, 206, -153},   {91, 202, -158},    {96, 181, -181},   {128, 0, -256},
      {154, -153, -206}, {155, -158, -202}, {160, -181, -181},  {192, -256, 0},    {218, -206, 153},
      {219, -202, 158},  {224, -181, 181},  {255, -6, 256},     {256, 0, 256},     {260, 25, 255},
  };
  for (const Entry& entry : reference) {
    EXPECT_EQ(SineTable[entry.index], entry.sine) << "sine " << entry.index;
    EXPECT_EQ(CosineTable[entry.index], entry.cosine) << "cosine " << entry.index;
  }
}

// With π in place of 3.1416 these six would be −152, −157, −152, −157, 152 and 157.
TEST_F(TurnTables, ShowTheAngleConstant3_1416RatherThanPi) {
  // The exact product is about −152.499 with π and −152.501 with 3.1416, on either side of the
  // rounding boundary. Entries farther from a half come out the same with both constants.
  EXPECT_EQ(SineTable[154], -153);
  EXPECT_EQ(SineTable[155], -158);
  EXPECT_EQ(CosineTable[90], -153);
  EXPECT_EQ(CosineTable[91], -158);
  EXPECT_EQ(CosineTable[218], 153);
  EXPECT_EQ(CosineTable[219], 158);
}

TEST_F(TurnTables, RepeatTheFirstFiveStepsAboveAFullTurn) {
  for (uint16_t i = 256; i <= 260; ++i) {
    EXPECT_EQ(SineTable[i], SineTable[i - 256]) << "sine " << i;
    EXPECT_EQ(CosineTable[i], CosineTable[i - 256]) << "cosine " << i;
  }
}

TEST_F(TurnTables, RoundValuesJustBelowZeroToZero) {
  EXPECT_EQ(CosineTable[64], 0);  // −0.0009
  EXPECT_EQ(SineTable[128], 0);   // −0.0019
}

TEST_F(TurnTables, ReachPlusMinus256OverExactlyTheseRuns) {
  // One step is 360/256 = 1.40625 degrees. Two steps from the peak give 255.69, rounded to 256;
  // three give 255.31, rounded to 255.
  EXPECT_EQ(IndicesOf(SineTable, 256, 0, 260), IndexRun(62, 66));
  EXPECT_EQ(IndicesOf(SineTable, -256, 0, 260), IndexRun(190, 194));
  EXPECT_EQ(IndicesOf(CosineTable, 256, 0, 260), Joined(IndexRun(0, 2), IndexRun(254, 258)));
  EXPECT_EQ(IndicesOf(CosineTable, -256, 0, 260), IndexRun(126, 130));
}

TEST_F(TurnTables, KeepTheDegreeEntriesAbove260) {
  // Pins the border between the two builds: 260 is four steps past a full turn (25.09), while 261
  // still holds the sine of 261 degrees (−252.85).
  EXPECT_EQ(SineTable[260], 25);
  EXPECT_EQ(SineTable[261], -253);
  EXPECT_EQ(CosineTable[261], -40);
  for (uint16_t i = 261; i < trigTableSize; ++i) {
    EXPECT_EQ(SineTable[i], degreeSine[i]) << "sine " << i;
    EXPECT_EQ(CosineTable[i], degreeCosine[i]) << "cosine " << i;
  }
}

}  // namespace
