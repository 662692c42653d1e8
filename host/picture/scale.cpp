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

Size StretchedDrawSize(Scale scale, Size picture, Size size) {
  if (picture.width <= 0 || picture.height <= 0) return size;
  // Sharp is one axis after the other, and at a whole factor an axis is nearest's along it.
  const auto alongIsNearest = [&](int length, int drawn) {
    return scale == Scale::nearest || (scale == Scale::sharp && drawn % length == 0);
  };
  return Size{alongIsNearest(picture.width, size.width) ? picture.width : size.width,
              alongIsNearest(picture.height, size.height) ? picture.height : size.height};
}

}  // namespace host
