// The monitor picture: the graphics image through the DAC, or the text screen.
#include "host/picture/monitor_picture.h"

namespace host {

void RenderMonitor(const machine::Vga& vga, bool cursorVisible, MonitorPicture& picture) {
  if (vga.InTextMode()) {
    RenderTextScreen(vga.Text(), cursorVisible, picture);
    return;
  }
  const RgbPalette palette = ExpandDac(vga.Dac());
  picture.width = graphicsWidth;
  picture.height = graphicsHeight;
  picture.pixels.resize(static_cast<std::size_t>(graphicsWidth * graphicsHeight));
  const auto pixels = vga.Pixels();
  for (std::size_t i = 0; i < pixels.size(); ++i) picture.pixels[i] = palette[pixels[i]];
}

}  // namespace host
