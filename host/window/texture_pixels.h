// The picture as the window's streaming texture holds it: one 32-bit word 0x00RRGGBB a pixel.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "host/picture/dac_colours.h"
#include "host/picture/indexed_picture.h"

namespace host {

inline constexpr uint32_t TexturePixel(Rgb colour) {
  return uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
}

using TexturePalette = std::array<uint32_t, 256>;

// A picture's 256 colours as texture words.
TexturePalette TexturePaletteOf(const RgbPalette& colours);

// The picture at its own size (the GPU scales it to the window) into `texture`, rows `pitchBytes`
// apart (a locked texture's rows may be padded; the padding is left as it was): one table look-up
// a pixel. Throws host::HostError when the texture is too small.
void PackTexturePixels(const IndexedPicture& picture, std::span<std::byte> texture, std::size_t pitchBytes);

}  // namespace host
