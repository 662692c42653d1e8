// The brightest-point reduction: a picture at a smaller size that keeps every single lit point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "host/picture/dac_colours.h"
#include "host/picture/indexed_picture.h"
#include "host/picture/picture_placement.h"

namespace host::terminal {

// Draws `picture` at `size` as indices into its own palette, rows `pitch` bytes apart in `out`.
// Each output pixel shows the brightest pixel of the block of the picture it covers, so that a
// single lit point survives any reduction instead of fading into an average; an axis that grows
// repeats pixels. `out` must hold (height − 1) × pitch + width bytes.
void ReduceToBrightest(const IndexedPicture& picture, Size size, std::span<uint8_t> out, std::size_t pitch);

// Perceived brightness, for choosing the brightest pixel of a block (0 to 255,000).
constexpr int Brightness(Rgb colour) { return 299 * colour.red + 587 * colour.green + 114 * colour.blue; }

}  // namespace host::terminal
