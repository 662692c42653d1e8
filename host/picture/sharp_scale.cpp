// Sharp scaling: whole-factor growth, then an area average down to the exact size, in integers.
#include "host/picture/sharp_scale.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/host_error.h"

namespace host {

static_assert(sizeof(Rgb) == 3, "the passes treat a row of Rgb as width × 3 bytes");

SharpAxis SharpAxis::Between(int sourceSize, int outputSize) {
  if (sourceSize < 1 || outputSize < 1) {
    throw HostError("sharp scaling from " + std::to_string(sourceSize) + " to " + std::to_string(outputSize) +
                    " pixels: both sizes must be at least 1");
  }
  SharpAxis axis;
  axis.sourceSize = sourceSize;
  axis.outputSize = outputSize;
  // Lengths in units where an output pixel is `grown` long, a grown pixel `outputSize` and a
  // source pixel `factor × outputSize`: every boundary then falls on a whole unit.
  const int64_t factor = std::max(1, outputSize / sourceSize);
  const int64_t grown = sourceSize * factor;
  const int64_t sourceLength = factor * outputSize;
  std::vector<int64_t> firstSource(static_cast<std::size_t>(outputSize));
  for (int o = 0; o < outputSize; ++o) {
    const int64_t start = o * grown, end = start + grown;
    firstSource[static_cast<std::size_t>(o)] = start / sourceLength;
    axis.taps = std::max(axis.taps, static_cast<int>((end - 1) / sourceLength - start / sourceLength + 1));
  }
  axis.first.resize(static_cast<std::size_t>(outputSize));
  axis.weight.assign(static_cast<std::size_t>(outputSize) * static_cast<std::size_t>(axis.taps), 0);
  for (int o = 0; o < outputSize; ++o) {
    const int64_t start = o * grown, end = start + grown;
    const int64_t s0 = firstSource[static_cast<std::size_t>(o)];
    // Padding taps fall inside the picture: near the far edge the window starts earlier.
    const int first = std::min(static_cast<int>(s0), sourceSize - axis.taps);
    axis.first[static_cast<std::size_t>(o)] = first;
    // Each weight is the rounded running total less the one before, so they sum to `one` exactly.
    uint32_t givenSoFar = 0;
    for (int64_t s = s0; s * sourceLength < end; ++s) {
      const int64_t covered = std::min(end, (s + 1) * sourceLength) - start;  // up to this pixel's end
      const auto total = static_cast<uint32_t>((covered * one + grown / 2) / grown);
      axis.weight[static_cast<std::size_t>(o * axis.taps + (s - first))] = static_cast<uint16_t>(total - givenSoFar);
      givenSoFar = total;
    }
  }
  return axis;
}

namespace {

// One source row to the output width, each channel as its value × 256 (weights in 256ths).
void WidenRow(const uint8_t* source, const SharpAxis& columns, uint16_t* wide) {
  const int taps = columns.taps;
  const int* first = columns.first.data();
  const uint16_t* weight = columns.weight.data();
  const auto width = static_cast<std::size_t>(columns.outputSize);
  if (taps == 1) {
    for (std::size_t x = 0; x < width; ++x) {
      const uint8_t* pixel = source + 3 * first[x];
      for (int c = 0; c < 3; ++c) wide[3 * x + static_cast<std::size_t>(c)] = static_cast<uint16_t>(pixel[c] << 8);
    }
  } else if (taps == 2) {
    for (std::size_t x = 0; x < width; ++x) {
      const uint8_t* pixel = source + 3 * first[x];
      const uint32_t w0 = weight[2 * x], w1 = weight[2 * x + 1];
      for (int c = 0; c < 3; ++c) {
        wide[3 * x + static_cast<std::size_t>(c)] = static_cast<uint16_t>(w0 * pixel[c] + w1 * pixel[3 + c]);
      }
    }
  } else {
    for (std::size_t x = 0; x < width; ++x) {
      const uint8_t* pixel = source + 3 * first[x];
      const uint16_t* w = weight + x * static_cast<std::size_t>(taps);
      for (int c = 0; c < 3; ++c) {
        uint32_t sum = 0;
        for (int t = 0; t < taps; ++t) sum += uint32_t{w[t]} * pixel[3 * t + c];
        wide[3 * x + static_cast<std::size_t>(c)] = static_cast<uint16_t>(sum);
      }
    }
  }
}

}  // namespace

void SharpScaler::Scale(const RgbPicture& source, int width, int height, RgbPicture& out) {
  if (source.width < 1 || source.height < 1 ||
      source.pixels.size() != static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height)) {
    throw HostError("sharp scaling: the source picture is empty or its pixels do not match its size");
  }
  if (columns_.sourceSize != source.width || columns_.outputSize != width) {
    columns_ = SharpAxis::Between(source.width, width);
  }
  if (rows_.sourceSize != source.height || rows_.outputSize != height) {
    rows_ = SharpAxis::Between(source.height, height);
  }
  const std::size_t channels = 3 * static_cast<std::size_t>(width);
  wideRows_.resize(channels * static_cast<std::size_t>(source.height));
  const auto* sourceBytes = reinterpret_cast<const uint8_t*>(source.pixels.data());
  for (int r = 0; r < source.height; ++r) {
    WidenRow(sourceBytes + 3 * static_cast<std::size_t>(r) * static_cast<std::size_t>(source.width), columns_,
             wideRows_.data() + static_cast<std::size_t>(r) * channels);
  }

  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  auto* outBytes = reinterpret_cast<uint8_t*>(out.pixels.data());
  const int taps = rows_.taps;
  int copiedRow = -1;  // the source row the previous output row is a plain copy of
  for (int y = 0; y < height; ++y) {
    uint8_t* line = outBytes + static_cast<std::size_t>(y) * channels;
    const int first = rows_.first[static_cast<std::size_t>(y)];
    const uint16_t* weight = rows_.weight.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(taps);
    const uint16_t* wide = wideRows_.data() + static_cast<std::size_t>(first) * channels;
    const auto whole = std::find(weight, weight + taps, SharpAxis::one);
    if (whole != weight + taps) {
      // Inside a grown pixel: the row is one source row, often the same as the row above.
      const int row = first + static_cast<int>(whole - weight);
      if (row == copiedRow) {
        std::memcpy(line, line - channels, channels);
        continue;
      }
      const uint16_t* from = wide + (whole - weight) * static_cast<std::ptrdiff_t>(channels);
      for (std::size_t i = 0; i < channels; ++i) line[i] = static_cast<uint8_t>((from[i] + 128u) >> 8);
      copiedRow = row;
      continue;
    }
    copiedRow = -1;
    if (taps == 2) {
      const uint32_t w0 = weight[0], w1 = weight[1];
      const uint16_t* next = wide + channels;
      for (std::size_t i = 0; i < channels; ++i) {
        line[i] = static_cast<uint8_t>((w0 * wide[i] + w1 * next[i] + 32768u) >> 16);
      }
    } else {
      for (std::size_t i = 0; i < channels; ++i) {
        uint32_t sum = 0;
        for (int t = 0; t < taps; ++t) sum += uint32_t{weight[t]} * wide[static_cast<std::size_t>(t) * channels + i];
        line[i] = static_cast<uint8_t>((sum + 32768u) >> 16);
      }
    }
  }
}

}  // namespace host
