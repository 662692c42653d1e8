// An indexed PNG for pictures made of repeated pixels (nearest scaling), written in time that
// follows the picture's runs of equal pixels rather than its size.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "host/picture/dac_colours.h"

namespace host {

// An indexed picture as stored rows whose pixels repeat: stored pixel x fills columnRepeat[x]
// columns (the picture's width is their sum), and picture row y shows stored row rowSource[y].
struct RepeatedPixelsImage {
  int storedWidth = 0;
  std::span<const uint8_t> storedRows;  // storedWidth indices a row
  std::span<const int> columnRepeat;    // one a stored column
  std::span<const int> rowSource;       // one a picture row, from the top
  std::span<const Rgb> palette;         // up to 256 entries
};

// Encodes `image` as a whole PNG file into `out` (cleared first; its room is reused). Every row
// goes unfiltered; the deflate stream is written here, in one block of the fixed codes: each run
// of equal pixels a literal and a match one byte back, and a row equal to the one above a single
// match one row back, so a row repeated by the scaling costs a few bytes and no work. General
// compressors spend milliseconds scanning such a picture at terminal sizes; these runs take a
// tenth of that, and for points on black come out smaller than libpng's fastest settings. Throws
// host::HostError when the image is malformed.
void EncodeRunLengthPng(const RepeatedPixelsImage& image, std::vector<uint8_t>& out);

}  // namespace host
