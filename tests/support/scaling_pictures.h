// Fixed pictures for the scaling tests: a graphics frame and a text screen that look like the
// show's, built the same way every run, and a hash to pin what a scale makes of them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "host/picture/scaler.h"
#include "machine/text_screen.h"

namespace fake {

// 320 × 200: lit points of several colours on black on the left half (as the stream draws them),
// a gradient, a checkerboard and hard edges on the right.
inline host::RgbPicture GraphicsPicture() {
  host::RgbPicture picture{host::graphicsWidth, host::graphicsHeight, {}};
  picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 160; x < picture.width; ++x) {
      const auto ramp = static_cast<uint8_t>((x - 160) * 255 / 159);
      host::Rgb& pixel = picture.pixels[static_cast<std::size_t>(y * picture.width + x)];
      if (y < 60) pixel = {ramp, static_cast<uint8_t>(255 - ramp), static_cast<uint8_t>(y * 4)};
      else if (y < 130) pixel = ((x / 3 + y / 3) % 2 != 0) ? host::Rgb{255, 255, 255} : host::Rgb{0, 0, 0};
      else pixel = (x < 240) ? host::Rgb{170, 0, 170} : host::Rgb{85, 255, 85};
    }
  }
  uint32_t state = 12345;  // a small LCG: the same points every run
  for (int i = 0; i < 300; ++i) {
    state = state * 1664525u + 1013904223u;
    const auto x = static_cast<int>((state >> 8) % 160), y = static_cast<int>((state >> 16) % 200);
    const auto level = static_cast<uint8_t>(64 + (state >> 24) % 192);
    picture.pixels[static_cast<std::size_t>(y * picture.width + x)] = {level, level, static_cast<uint8_t>(255 - level / 2)};
  }
  return picture;
}

// 640 × 400: the text screen with a few lines in several colours, drawn by the shared renderer.
inline host::RgbPicture TextPicture() {
  machine::TextScreen screen;
  screen.Clear();
  screen.Write("C:\\>intro\r\n");
  screen.Write("A line of light grey on black, then colours:\r\n");
  screen.Write(" yellow on blue ", 0x1E);
  screen.Write(" white on red ", 0x4F);
  screen.Write(" green ", 0x0A);
  screen.Write("\r\n\xC9\xCD\xCD\xCD\xBB \xB0\xB1\xB2\xDB\r\n");
  host::IndexedPicture indexed;
  host::TakeTextPicture(screen, true, indexed);
  return host::DrawRgbPicture(indexed, host::Scale::nearest, {indexed.width, indexed.height});
}

// A picture of one colour.
inline host::RgbPicture FlatPicture(int width, int height, host::Rgb colour) {
  return host::RgbPicture{width, height, std::vector<host::Rgb>(static_cast<std::size_t>(width * height), colour)};
}

// FNV-1a over the picture's size and bytes, as 16 hex digits.
inline std::string PictureHash(const host::RgbPicture& picture) {
  uint64_t hash = 14695981039346656037u;
  const auto mix = [&](uint8_t byte) { hash = (hash ^ byte) * 1099511628211u; };
  for (int value : {picture.width, picture.height}) {
    for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
  }
  for (const host::Rgb& pixel : picture.pixels) mix(pixel.red), mix(pixel.green), mix(pixel.blue);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

}  // namespace fake
