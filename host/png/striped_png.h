// A PNG deflated in strips of rows on several threads: for large pictures, where one core's deflate
// takes longer than drawing the picture did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/png/png_encoder.h"

namespace host {

// About this many filtered bytes a strip: a 5120 × 3840 RGB picture is 29 strips.
inline constexpr std::size_t pngStripBytes = 2 * 1024 * 1024;

// Encodes `image` as `EncodePng` does with `settings` (level, strategy, sRGB mark), every row with
// the one fixed filter `settings.filter` (not adaptive), into `out` (cleared first). The rows are
// cut into strips of about `stripBytes`, each filtered and deflated on its own (ending on a byte
// boundary, so that the strips join into one zlib stream) in an IDAT chunk of its own, by up to
// `threads` threads; the file is the same whatever the number of threads. Throws host::HostError
// when the image is malformed, the filter adaptive or zlib fails.
void EncodeStripedPng(const PngImage& image, const PngSettings& settings, unsigned threads, std::vector<uint8_t>& out,
                      std::size_t stripBytes = pngStripBytes);

}  // namespace host
