// What a recording's frame must hold, worked out from the VGA directly: mode 13h through the DAC
// (the 6-bit levels expanded as (v × 255 + 31) / 63), each pixel doubled to 640 × 400; the text
// screen as the shared renderer draws it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "machine/vga.h"

namespace fake {

inline constexpr int frameWidth = 640, frameHeight = 400;
inline constexpr std::size_t frameBytes = frameWidth * frameHeight * 3;

// The frame as packed RGB bytes, rows from the top.
std::vector<uint8_t> ExpectedFrame(const machine::Vga& vga, uint64_t refresh);

// Whether `rgb` is that frame (quicker than building it).
bool ShowsTheVga(std::span<const uint8_t> rgb, const machine::Vga& vga, uint64_t refresh);

}  // namespace fake
