// The pipe's frames: one palette lookup per VGA pixel, its colour written twice and its row copied.
#include "host/record/pipe_frame.h"

#include <algorithm>

#include "host/picture/dac_colours.h"
#include "host/record/video_format.h"

namespace host {

static_assert(pipeFrameSize.width == 2 * graphicsWidth && pipeFrameSize.height == 2 * graphicsHeight);
static_assert(pipeFrameSize.width == textWidth && pipeFrameSize.height == textHeight);

void DrawGraphicsFrame(const machine::Vga& vga, MonitorPicture& frame) {
  const RgbPalette palette = ExpandDac(vga.Dac());
  const uint8_t* const pixels = vga.Pixels().data();
  constexpr std::size_t rowPixels = pipeFrameSize.width;
  frame.width = pipeFrameSize.width;
  frame.height = pipeFrameSize.height;
  frame.pixels.resize(rowPixels * pipeFrameSize.height);
  for (std::size_t y = 0; y < graphicsHeight; ++y) {
    Rgb* const row = frame.pixels.data() + 2 * y * rowPixels;
    const uint8_t* const source = pixels + y * graphicsWidth;
    for (std::size_t x = 0; x < graphicsWidth; ++x) row[2 * x] = row[2 * x + 1] = palette[source[x]];
    std::copy(row, row + rowPixels, row + rowPixels);
  }
}

}  // namespace host
