// The window's first size; the letterbox it draws the picture in is host/picture/picture_placement.h.
#pragma once

#include "host/picture/picture_placement.h"

namespace host {

// The window's first size: the largest whole multiple of 320 × 240 (square pixels: 320 × 200)
// that fits within nine tenths of the desktop's usable area each way; at least one multiple.
Size DefaultWindowSize(Size usableDesktop, PixelAspect aspect);

}  // namespace host
