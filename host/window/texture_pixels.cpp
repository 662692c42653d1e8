// The picture as the texture's words, through the pipeline's colour stage.
#include "host/window/texture_pixels.h"

#include "host/picture/scaler.h"

namespace host {

TexturePalette TexturePaletteOf(const RgbPalette& colours) {
  TexturePalette palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = TexturePixel(colours[i]);
  return palette;
}

void PackTexturePixels(const IndexedPicture& picture, std::span<std::byte> texture, std::size_t pitchBytes) {
  // SDL scales the texture by nearest neighbour on the GPU: nothing to gain from scaling here.
  ScaleNearest(picture, TexturePaletteOf(picture.palette), Size{picture.width, picture.height}, texture, pitchBytes);
}

}  // namespace host
