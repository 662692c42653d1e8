// The host's lines over the window's picture ("paused", the speed, the keys): drawn into the
// words handed to the window after the picture, never into video memory, a capture or a recording.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "host/picture/picture_placement.h"

namespace host {

enum class OverlayPlace { Top, Bottom };

// Draws `lines` at the left of a picture of `size` (rows `pitch` words apart, 0x00RRGGBB), from
// its top or with the last line at its bottom, in the text screen's 8 × 16 font, light on a
// darkened band; what does not fit is left out. `scale` draws each of the font's pixels (and the
// margins) as that many pixels across and down, for a picture already drawn larger than the VGA's
// along that axis.
struct OverlayScale {
  int across = 1;
  int down = 1;
};
void DrawOverlayText(std::span<uint32_t> words, Size size, int pitch, std::span<const std::string> lines,
                     OverlayPlace place = OverlayPlace::Top, OverlayScale scale = {});

}  // namespace host
