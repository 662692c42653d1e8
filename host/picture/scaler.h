// The picture pipeline's later stages: colours (each index to an output pixel) and scaling to any
// output size. Picture filters go here, and only here: a new Filter value and its case in
// scaler.cpp reach every output that draws pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/picture/dac_colours.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/picture_placement.h"

namespace host {

enum class Filter {
  // Centre-sampled nearest neighbour: output pixel x shows source pixel ⌊(x + ½) × source width
  // / output width⌋, and likewise for rows. A whole factor repeats each pixel that many times.
  nearest,
};

// Draws `picture` at `size` into rows `pitchBytes` apart in `out` (a locked texture's rows may be
// padded; the padding is left as it was), each index through `colours`: the 256 colours in the
// output's own pixel format. Throws host::HostError when `out` is too small or the size empty.
// Defined for Rgb (packed RGB bytes) and uint32_t (a texture's 0x00RRGGBB words).
template <typename Pixel>
void ScalePicture(const IndexedPicture& picture, const std::array<Pixel, 256>& colours, Filter filter, Size size,
                  std::span<std::byte> out, std::size_t pitchBytes);

// An RGB picture, rows from the top.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // width × height
};

// `picture` in its own colours at `size`, into `out` (its room reused).
void DrawRgbPicture(const IndexedPicture& picture, Filter filter, Size size, RgbPicture& out);
RgbPicture DrawRgbPicture(const IndexedPicture& picture, Filter filter, Size size);

}  // namespace host
