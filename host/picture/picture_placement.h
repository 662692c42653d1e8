// Where a picture goes in an output of another size: the shape it is shown at, and the letterbox.
#pragma once

namespace host {

// How tall a pixel is shown. Monitor: as a VGA monitor showed it, both 320 × 200 and 640 × 400
// filling a 4:3 screen (a mode 13h pixel 1.2 times as tall as wide). Square: as many pixels
// across as the picture has, each square.
enum class PixelAspect { Monitor, Square };

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The shape the picture is shown at, as a width:height ratio.
Size DisplayShape(Size picture, PixelAspect aspect);

// The largest rectangle of the picture's display shape that fits the output, centred; the rest is
// black bars. Sides are rounded to the nearest whole pixel; an empty output gives an empty rect.
Rect FitPicture(Size output, Size picture, PixelAspect aspect);

}  // namespace host
