// SineTable and CosineTable: 256 × sine and cosine, first per degree, later per 256th of a turn.
#pragma once

#include <cstdint>

inline constexpr uint16_t trigTableSize = 371;  // entries 0..370

extern int16_t SineTable[trigTableSize];    // 256 × sin, −256..256
extern int16_t CosineTable[trigTableSize];  // 256 × cos, −256..256

// Entries 0..370 of both tables, index i standing for i degrees. Called once, before the switch
// to graphics mode; the emitter phases read these entries.
void BuildDegreeTables();

// Entries 0..260 of both tables, index i standing for i / 256 of a turn; 261..370 keep their
// degree values. Called once, between the two morph stages; the cylinder reads entries 0..255.
void BuildTurnTables();
