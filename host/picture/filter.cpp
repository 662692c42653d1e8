// The filters' names, and when a filter draws as nearest neighbour does.
#include "host/picture/filter.h"

namespace host {

// Turns filters into names and back through one switch, and tells from the sizes alone when
// nearest neighbour gives the same picture.
std::string_view FilterName(Filter filter) {
  switch (filter) {
    case Filter::nearest:
      return "nearest";
    case Filter::sharp:
      return "sharp";
    case Filter::crt:
      return "crt";
  }
  return "?";
}

std::optional<Filter> FilterNamed(std::string_view name) {
  // A filter missing from this list could not be found by name; matching is exact and
  // case-sensitive.
  for (const Filter filter : {Filter::nearest, Filter::sharp, Filter::crt}) {
    if (name == FilterName(filter)) return filter;
  }
  return std::nullopt;
}

bool DrawsAsNearest(Filter filter, Size picture, Size size) {
  switch (filter) {
    case Filter::nearest:
      return true;
    case Filter::sharp:
      // The positive checks come first to keep the remainders from dividing by zero; 320 × 200
      // passes at 640 × 400 but not at 640 × 480, as 480 % 200 is 80.
      return picture.width > 0 && picture.height > 0 && size.width % picture.width == 0 &&
             size.height % picture.height == 0;
    case Filter::crt:
      return false;
  }
  return false;
}

}  // namespace host
