// The scales' names, and when a scale draws as nearest neighbour does.
#include "host/picture/scale.h"

namespace host {

std::string_view ScaleName(Scale scale) {
  switch (scale) {
    case Scale::nearest:
      return "nearest";
    case Scale::sharp:
      return "sharp";
    case Scale::crt:
      return "crt";
  }
  return "?";
}

std::optional<Scale> ScaleNamed(std::string_view name) {
  for (const Scale scale : {Scale::nearest, Scale::sharp, Scale::crt}) {
    if (name == ScaleName(scale)) return scale;
  }
  return std::nullopt;
}

bool DrawsAsNearest(Scale scale, Size picture, Size size) {
  switch (scale) {
    case Scale::nearest:
      return true;
    case Scale::sharp:
      return picture.width > 0 && picture.height > 0 && size.width % picture.width == 0 &&
             size.height % picture.height == 0;
    case Scale::crt:
      return false;
  }
  return false;
}

}  // namespace host
