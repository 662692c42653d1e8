// The window's default size, in whole pixels.
#include "host/window_module/window_layout.h"

#include <algorithm>
#include <cstdint>

namespace host {

// Scales both sides of a base size by one whole factor, taken from the tighter axis, so its shape
// is kept.
Size DefaultWindowSize(Size usableDesktop, PixelAspect aspect) {
  const Size unit = aspect == PixelAspect::Monitor ? Size{320, 240} : Size{320, 200};
  // Widened to 64 bits before the multiplication, since nine times a large int could overflow.
  const int64_t roomWidth = int64_t{std::max(usableDesktop.width, 0)} * 9 / 10;
  const int64_t roomHeight = int64_t{std::max(usableDesktop.height, 0)} * 9 / 10;
  // For Monitor, 1920 x 1080 leaves 1728 x 972: 5 fit across, 4 down, giving 1280 x 960. A zero or
  // negative area still gives 1.
  const int multiple = static_cast<int>(std::max<int64_t>(1, std::min(roomWidth / unit.width, roomHeight / unit.height)));
  return Size{unit.width * multiple, unit.height * multiple};
}

}  // namespace host
