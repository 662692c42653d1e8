// The picture's scales by name: how a picture is drawn at a size other than its own. Their drawing
// is the scaler's (scaler.h); a new scale is a value here and its case in scaler.cpp.
#pragma once

#include <optional>
#include <string_view>

#include "host/picture/picture_placement.h"

namespace host {

enum class Scale {
  // Centre-sampled nearest neighbour: output pixel x shows source pixel ⌊(x + ½) × source width
  // / output width⌋, and likewise for rows. A whole factor repeats each pixel that many times.
  nearest,
  // Each source pixel grown by the largest whole factor that fits, per axis, then area-averaged to
  // the exact size (sharp_scale.h): every pixel the same size, only edges blend. At a whole
  // multiple on both axes it is nearest exactly.
  sharp,
  // The VGA monitor's look (crt_scale.h): 400 scan lines with faint gaps, the beam's soft edge, a
  // glow, the grille at large sizes.
  crt,
};

// "nearest", "sharp", "crt": the names the command line takes.
std::string_view ScaleName(Scale scale);
std::optional<Scale> ScaleNamed(std::string_view name);

// True when `scale` draws `picture` at `size` as nearest neighbour does, pixel for pixel: sharp at
// a whole multiple on both axes. Such a picture may be scaled by any nearest-neighbour scaler.
bool DrawsAsNearest(Scale scale, Size picture, Size size);

// The size to draw `picture` in `scale` for an output that stretches what it is handed to `size`
// by nearest neighbour: along an axis where the scale is nearest's (every axis for nearest, a
// whole multiple for sharp), the picture's own length, which the output's stretch repeats; along
// the others, `size`'s. For sharp, stretched back it is the picture drawn at `size` pixel for pixel.
Size StretchedDrawSize(Scale scale, Size picture, Size size);

}  // namespace host
