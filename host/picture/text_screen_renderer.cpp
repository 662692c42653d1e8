// The text screen drawn with the 8 × 16 font. (Placeholder: draws the background only until the
// font lands.)
#include "host/picture/monitor_picture.h"

namespace host {

void RenderTextScreen(const machine::TextScreen& text, bool cursorVisible, MonitorPicture& picture) {
  (void)text;
  (void)cursorVisible;
  picture.width = textWidth;
  picture.height = textHeight;
  picture.pixels.assign(static_cast<std::size_t>(textWidth * textHeight), Rgb{0, 0, 0});
}

}  // namespace host
