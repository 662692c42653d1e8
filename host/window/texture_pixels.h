// The monitor picture as the window's streaming texture holds it: one 32-bit word 0x00RRGGBB a pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/picture/dac_colours.h"
#include "host/picture/monitor_picture.h"
#include "machine/vga.h"

namespace host {

inline constexpr uint32_t TexturePixel(Rgb colour) {
  return uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
}

using TexturePalette = std::array<uint32_t, 256>;

// The 256 DAC entries as texture words, through the same 6-bit-to-8-bit table as every picture.
TexturePalette TexturePaletteOf(const machine::DacPalette& dac);

// Both write rows into `texture`, `pitchBytes` apart (a locked texture's rows may be padded; the
// padding is left as it was), and throw host::HostError when the texture is too small.

// Mode 13h's video memory through the DAC: 320 × 200 words, one table look-up a pixel.
void PackGraphicsPixels(std::span<const uint8_t, machine::pixelCount> pixels, const machine::DacPalette& dac,
                        std::span<std::byte> texture, std::size_t pitchBytes);

// Any monitor picture (the text screen as drawn).
void PackTexturePixels(const MonitorPicture& picture, std::span<std::byte> texture, std::size_t pitchBytes);

}  // namespace host
