// The monitor's picture taken from the VGA: the graphics image with the DAC, or the text screen.
#include "host/picture/indexed_picture.h"

#include <algorithm>

namespace host {

void TakePicture(const machine::Vga& vga, bool cursorVisible, IndexedPicture& picture) {
  if (vga.InTextMode()) {
    TakeTextPicture(vga.Text(), cursorVisible, picture);
    return;
  }
  const auto pixels = vga.Pixels();
  picture.width = graphicsWidth;
  picture.height = graphicsHeight;
  picture.indices.assign(pixels.begin(), pixels.end());
  picture.palette = ExpandDac(vga.Dac());
}

IndexedPicture TakePicture(const machine::Vga& vga, bool cursorVisible) {
  IndexedPicture picture;
  TakePicture(vga, cursorVisible, picture);
  return picture;
}

}  // namespace host
