// The letterbox, in whole pixels.
#include "host/picture/picture_placement.h"

#include <cstdint>

namespace host {

namespace {

// round(numerator / denominator) for positive values.
int RoundedQuotient(int64_t numerator, int64_t denominator) {
  return static_cast<int>((2 * numerator + denominator) / (2 * denominator));
}

}  // namespace

Size DisplayShape(Size picture, PixelAspect aspect) {
  if (aspect == PixelAspect::Monitor) return Size{4, 3};
  return picture;
}

Rect FitPicture(Size output, Size picture, PixelAspect aspect) {
  const Size shape = DisplayShape(picture, aspect);
  if (output.width <= 0 || output.height <= 0 || shape.width <= 0 || shape.height <= 0) return Rect{};
  Size fitted = output;
  if (int64_t{output.width} * shape.height >= int64_t{output.height} * shape.width) {
    fitted.width = RoundedQuotient(int64_t{output.height} * shape.width, shape.height);  // bars left and right
  } else {
    fitted.height = RoundedQuotient(int64_t{output.width} * shape.height, shape.width);  // bars above and below
  }
  return Rect{(output.width - fitted.width) / 2, (output.height - fitted.height) / 2, fitted.width, fitted.height};
}

}  // namespace host
