// An RGB picture: what the colour stage makes of a monitor picture and the scales draw from.
#pragma once

#include <vector>

#include "host/picture/dac_colours.h"

namespace host {

// An RGB picture, rows from the top.
struct RgbPicture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;  // width × height
};

}  // namespace host
