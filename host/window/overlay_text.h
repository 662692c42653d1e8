// The host's lines over the window's picture ("paused", the speed, the keys): drawn into the
// words handed to the window after the picture, never into video memory, a capture or a recording.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/picture/picture_placement.h"

namespace host {

// How the lines go over a picture: wrapped to its width, each font pixel `scale` pixels a side.
struct OverlayLayout {
  int scale = 1;
  bool halfHeight = false;         // at the font's own size still too many: each glyph 8 × 8
  int columns = 0;                 // the characters a line has room for
  std::vector<std::string> lines;  // wrapped; the ones that fit no row are left out
};

// The lines over a picture of `size`, in the text screen's 8 × 16 font at `scale` (as large as the
// picture is drawn), wrapped at spaces to its width; when the wrapped lines are more than its
// height holds, drawn smaller, down to the font's own size and then at half its height, and only
// then the last left out.
OverlayLayout LayOutOverlay(Size size, std::span<const std::string> lines, int scale);

// How many times the window stretches the picture it is handed along each axis (a whole factor):
// the lines are laid out for the size shown and drawn into the smaller picture.
struct OverlayStretch {
  int across = 1;
  int down = 1;
};

// Whether `layout`'s letters land on whole pixels of a picture stretched by `stretch`: its scale
// a multiple of the stretch along each axis.
bool DrawsWhole(const OverlayLayout& layout, OverlayStretch stretch);

// Draws the lines, laid out for the size shown, at the bottom left of a picture of `size` (rows
// `pitch` words apart, 0x00RRGGBB) that the window stretches by `stretch` (DrawsWhole), the last
// line lowest, light on a darkened band.
void DrawOverlayText(std::span<uint32_t> words, Size size, int pitch, const OverlayLayout& layout,
                     OverlayStretch stretch = {});
// The lines laid out for `size` and drawn there.
void DrawOverlayText(std::span<uint32_t> words, Size size, int pitch, std::span<const std::string> lines, int scale = 1);

}  // namespace host
