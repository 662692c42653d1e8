// Fitting the 4:3 picture into a terminal and reducing it so that single points stay visible.
#include "host/terminal/half_block_canvas.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace host::terminal {

namespace {

// The source pixels [first, last) that canvas pixel `i` of `count` covers, out of `size`: at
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

PictureFit FitPicture(int columns, int rows, CellShape cell) {
  PictureFit fit;
  fit.columns = std::max(columns, 0);
  fit.rows = std::max(rows, 0);
  if (fit.columns == 0 || fit.rows == 0) return fit;
  // A half-cell pixel is cell.height / (2 × cell.width) times as tall as it is wide; the picture
  // is width × 1 across and height × that tall, in the ratio 4 : 3.
  const double pixelAspect = static_cast<double>(cell.height) / (2.0 * cell.width);
  const int canvasHeight = 2 * fit.rows;
  fit.width = fit.columns;
  fit.height = static_cast<int>(std::lround(3.0 * fit.width / (4.0 * pixelAspect)));
  if (fit.height > canvasHeight) {
    fit.height = canvasHeight;
    fit.width = std::min(fit.columns, static_cast<int>(std::lround(4.0 * fit.height * pixelAspect / 3.0)));
  }
  fit.width = std::max(fit.width, 1);
  fit.height = std::max(fit.height, 1);
  fit.left = (fit.columns - fit.width) / 2;
  fit.top = (canvasHeight - fit.height) / 2;
  return fit;
}

void DrawOnCanvas(const IndexedPicture& picture, const PictureFit& fit, std::vector<Rgb>& canvas) {
  const int canvasWidth = fit.CanvasWidth();
  canvas.assign(static_cast<std::size_t>(canvasWidth) * static_cast<std::size_t>(fit.CanvasHeight()), Rgb{0, 0, 0});
  if (fit.width == 0 || fit.height == 0 || picture.width == 0 || picture.height == 0) return;

  std::array<int, 256> brightness{};
  for (std::size_t i = 0; i < brightness.size(); ++i) brightness[i] = Brightness(picture.palette[i]);
  std::vector<Span> columnSpans(static_cast<std::size_t>(fit.width));
  for (int x = 0; x < fit.width; ++x) columnSpans[static_cast<std::size_t>(x)] = Covered(x, fit.width, picture.width);

  for (int y = 0; y < fit.height; ++y) {
    const Span rowSpan = Covered(y, fit.height, picture.height);
    Rgb* out = canvas.data() + static_cast<std::size_t>(fit.top + y) * canvasWidth + fit.left;
    for (int x = 0; x < fit.width; ++x) {
      const Span columnSpan = columnSpans[static_cast<std::size_t>(x)];
      uint8_t brightest = picture.indices[static_cast<std::size_t>(rowSpan.first) * picture.width + columnSpan.first];
      for (int sy = rowSpan.first; sy < rowSpan.last; ++sy) {
        const uint8_t* row = picture.indices.data() + static_cast<std::size_t>(sy) * picture.width;
        for (int sx = columnSpan.first; sx < columnSpan.last; ++sx) {
          if (brightness[row[sx]] > brightness[brightest]) brightest = row[sx];
        }
      }
      out[x] = picture.palette[brightest];
    }
  }
}

}  // namespace host::terminal
