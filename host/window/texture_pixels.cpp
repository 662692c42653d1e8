// The DAC and the monitor picture as the texture's words.
#include "host/window/texture_pixels.h"

#include <cstring>
#include <string>

#include "host/host_error.h"

namespace host {

namespace {

void CheckRoom(std::size_t width, std::size_t height, std::span<std::byte> texture, std::size_t pitchBytes) {
  if (height == 0) return;
  if (pitchBytes < width * sizeof(uint32_t) || texture.size() < (height - 1) * pitchBytes + width * sizeof(uint32_t)) {
    throw host::HostError("the window's texture is too small for a " + std::to_string(width) + " x " +
                             std::to_string(height) + " picture");
  }
}

void StoreWord(std::byte* at, uint32_t word) { std::memcpy(at, &word, sizeof word); }

}  // namespace

TexturePalette TexturePaletteOf(const machine::DacPalette& dac) {
  const RgbPalette colours = ExpandDac(dac);
  TexturePalette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = TexturePixel(colours[i]);
  return palette;
}

void PackGraphicsPixels(std::span<const uint8_t, machine::pixelCount> pixels, const machine::DacPalette& dac,
                        std::span<std::byte> texture, std::size_t pitchBytes) {
  constexpr std::size_t width = graphicsWidth, height = graphicsHeight;
  CheckRoom(width, height, texture, pitchBytes);
  const TexturePalette palette = TexturePaletteOf(dac);
  for (std::size_t y = 0; y < height; ++y) {
    std::byte* row = texture.data() + y * pitchBytes;
    const uint8_t* source = pixels.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) StoreWord(row + x * sizeof(uint32_t), palette[source[x]]);
  }
}

void PackTexturePixels(const MonitorPicture& picture, std::span<std::byte> texture, std::size_t pitchBytes) {
  const auto width = static_cast<std::size_t>(picture.width);
  const auto height = static_cast<std::size_t>(picture.height);
  CheckRoom(width, height, texture, pitchBytes);
  for (std::size_t y = 0; y < height; ++y) {
    std::byte* row = texture.data() + y * pitchBytes;
    const Rgb* source = picture.pixels.data() + y * width;
    for (std::size_t x = 0; x < width; ++x) StoreWord(row + x * sizeof(uint32_t), TexturePixel(source[x]));
  }
}

}  // namespace host
