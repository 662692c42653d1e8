// The brightest-point reduction, block by block.
#include "host/terminal/brightest_point_reduction.h"

#include <algorithm>
#include <array>
#include <vector>

namespace host::terminal {

namespace {

// The source pixels [first, last) that output pixel `i` of `count` covers, out of `size`: at
// least one, so an enlargement repeats pixels and a reduction covers each of them exactly once.
struct Span {
  int first, last;
};
Span Covered(int i, int count, int size) {
  const int first = static_cast<int>(static_cast<long long>(i) * size / count);
  const int last = static_cast<int>(static_cast<long long>(i + 1) * size / count);
  return {first, std::max(last, first + 1)};
}

}  // namespace

void ReduceToBrightest(const IndexedPicture& picture, Size size, std::span<uint8_t> out, std::size_t pitch) {
  if (size.width <= 0 || size.height <= 0 || picture.width <= 0 || picture.height <= 0) return;
  if (out.size() < (static_cast<std::size_t>(size.height) - 1) * pitch + static_cast<std::size_t>(size.width)) return;

  std::array<int, 256> brightness{};
  for (std::size_t i = 0; i < brightness.size(); ++i) brightness[i] = Brightness(picture.palette[i]);
  std::vector<Span> columnSpans(static_cast<std::size_t>(size.width));
  for (int x = 0; x < size.width; ++x) columnSpans[static_cast<std::size_t>(x)] = Covered(x, size.width, picture.width);

  for (int y = 0; y < size.height; ++y) {
    const Span rowSpan = Covered(y, size.height, picture.height);
    uint8_t* row = out.data() + static_cast<std::size_t>(y) * pitch;
    for (int x = 0; x < size.width; ++x) {
      const Span columnSpan = columnSpans[static_cast<std::size_t>(x)];
      uint8_t brightest = picture.indices[static_cast<std::size_t>(rowSpan.first) * static_cast<std::size_t>(picture.width) +
                                          static_cast<std::size_t>(columnSpan.first)];
      for (int sy = rowSpan.first; sy < rowSpan.last; ++sy) {
        const uint8_t* source = picture.indices.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(picture.width);
        for (int sx = columnSpan.first; sx < columnSpan.last; ++sx) {
          if (brightness[source[sx]] > brightness[brightest]) brightest = source[sx];
        }
      }
      row[x] = brightest;
    }
  }
}

}  // namespace host::terminal
