// Fitting the 4:3 picture into a terminal and reducing it so that single points stay visible.
#include "host/terminal/half_block_canvas.h"

#include <algorithm>
#include <cmath>

namespace host::terminal {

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
  std::vector<uint8_t> indices(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height));
  ReduceToBrightest(picture, Size{fit.width, fit.height}, indices, static_cast<std::size_t>(fit.width));
  for (int y = 0; y < fit.height; ++y) {
    const uint8_t* row = indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(fit.width);
    Rgb* out = canvas.data() + static_cast<std::size_t>(fit.top + y) * static_cast<std::size_t>(canvasWidth) +
               static_cast<std::size_t>(fit.left);
    for (int x = 0; x < fit.width; ++x) out[x] = picture.palette[row[x]];
  }
}

}  // namespace host::terminal
