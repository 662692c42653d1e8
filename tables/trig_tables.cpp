// The table builds: each entry from its own sine or cosine, never derived by symmetry.
#include "tables/trig_tables.h"

#include <cmath>

#include "runtime/rounding.h"

int16_t SineTable[trigTableSize];
int16_t CosineTable[trigTableSize];

namespace {

// Not π: the show's angle constant, and the reason the turn tables are not quite symmetric.
constexpr double angleConstant = 3.1416;

void BuildEntries(uint16_t last, double stepsPerHalfTurn) {
  for (uint16_t i = 0; i <= last; ++i) {
    const double angle = static_cast<double>(static_cast<int32_t>(i)) * angleConstant / stepsPerHalfTurn;
    SineTable[i] = RoundNearest(std::sin(angle) * 256.0);
  }
  for (uint16_t i = 0; i <= last; ++i) {
    const double angle = static_cast<double>(static_cast<int32_t>(i)) * angleConstant / stepsPerHalfTurn;
    CosineTable[i] = RoundNearest(std::cos(angle) * 256.0);
  }
}

}  // namespace

void BuildDegreeTables() { BuildEntries(370, 180.0); }

void BuildTurnTables() { BuildEntries(260, 128.0); }
