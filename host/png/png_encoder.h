// One PNG encoder, on libpng, for indexed and RGB pictures: the file's bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/picture/dac_colours.h"

namespace host {

// The pixels to encode: 8-bit indices into `palette` (up to 256 entries), or packed RGB bytes
// (`palette` empty); rows from the top, width × height pixels.
struct PngImage {
  int width = 0, height = 0;
  std::span<const uint8_t> pixels;  // width × height bytes indexed, 3 × width × height RGB
  std::span<const Rgb> palette;     // empty for an RGB image
};

// How the image is compressed; chosen per call.
struct PngSettings {
  enum class Strategy { libpngDefault, runLength };
  // Every row's filter: libpng's adaptive choice (each row tried with all five), or one for all.
  enum class Filter { adaptive, none, sub, up, paeth };
  int level;             // zlib's level 0-9, or -1 for zlib's default
  Strategy strategy;
  Filter filter;
  bool markSrgb;         // an sRGB chunk (perceptual intent), as libpng's simplified writer adds
  std::size_t idatSize;  // the largest IDAT chunk, 0 for libpng's 8 KiB
};

// libpng's defaults, as its simplified writer sets them: the screenshot.
inline constexpr PngSettings compactPng{-1, PngSettings::Strategy::libpngDefault, PngSettings::Filter::adaptive, true, 0};

// Chosen by timing whole shows (see docs/frames.md): the frames are a few hundred points on black,
// so run-length matching with no row filter compresses them about as well as full deflate with the
// adaptive filters, several times faster. One IDAT chunk for a whole 320 × 200 frame.
inline constexpr PngSettings fastPng{1, PngSettings::Strategy::runLength, PngSettings::Filter::none, false, 128 * 1024};

// The still picture (up to 8192 × 8192, RGB): rows alike from one to the next (scan lines, bars,
// repeated pixels) and long flat runs, so each row goes as its difference from the one above,
// deflated by run-length matching at zlib's fastest: at 5120 × 3840 on one core, six times as
// fast as the defaults and at most a fifth larger (docs/frames.md has the figures). --picture
// writes it striped, on every core (striped_png.h).
inline constexpr PngSettings picturePng{1, PngSettings::Strategy::runLength, PngSettings::Filter::up, true, 1024 * 1024};

// Encodes `image` into `out` (cleared first; its room is reused from call to call). Throws
// host::HostError with libpng's message when the image is malformed or libpng fails.
void EncodePng(const PngImage& image, const PngSettings& settings, std::vector<uint8_t>& out);

// The same, into a new buffer.
std::vector<uint8_t> EncodePng(const PngImage& image, const PngSettings& settings);

}  // namespace host
