// A GIF image coded by giflib into memory: a stream of its own whose header is thrown away, so
// that only the image's blocks are kept.
#include "host/record/gif_image.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "host/host_error.h"

namespace host {

namespace {

// A colour map of `count` entries (a power of two from 2 to 256), from giflib.
struct ColourMap {
  explicit ColourMap(int count) : map(GifMakeMapObject(count, nullptr)) {
    if (map == nullptr) throw HostError("GIF colour table: out of memory");
  }
  ~ColourMap() { GifFreeMapObject(map); }
  ColourMap(const ColourMap&) = delete;
  ColourMap& operator=(const ColourMap&) = delete;
  ColorMapObject* map;
};

}  // namespace

GifImageCoder::GifImageCoder(int width, int height) : line_(static_cast<std::size_t>(width)) {
  int error = 0;
  gif_ = EGifOpen(this, &GifImageCoder::Append, &error);
  if (gif_ == nullptr) throw HostError(std::string("GIF image coder: ") + GifErrorString(error));
  // giflib codes images only after a screen descriptor; with out_ unset its bytes go nowhere.
  if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) != GIF_OK) {
    EGifCloseFile(gif_, &error);
    throw HostError(std::string("GIF image coder: ") + GifErrorString(error));
  }
}

GifImageCoder::~GifImageCoder() {
  out_ = nullptr;  // the trailer giflib writes on closing goes nowhere
  int error = 0;
  EGifCloseFile(gif_, &error);
}

int GifImageCoder::Append(GifFileType* gif, const uint8_t* bytes, int count) {
  auto& coder = *static_cast<GifImageCoder*>(gif->UserData);
  if (coder.out_ != nullptr) coder.out_->insert(coder.out_->end(), bytes, bytes + count);
  return count;
}

void GifImageCoder::Fail(const char* what) const {
  throw HostError(std::string("coding a GIF image (") + what + "): " + GifErrorString(gif_->Error));
}

void GifImageCoder::Code(const GifImage& image, std::vector<uint8_t>& bytes) {
  // The colours the image uses, each once, in the order of their first index (LZW's length does
  // not depend on which colour has which slot, only on how many slots there are).
  std::array<uint8_t, 256> used{};
  for (const uint8_t index : image.pixels) used[index] = 1;
  std::array<uint8_t, 256> slotOf{};
  std::array<Rgb, 256> colours{};
  int count = 0;
  for (std::size_t index = 0; index < 256; ++index) {
    if (used[index] == 0) continue;
    const Rgb colour = image.palette[index];
    const auto same = std::find(colours.begin(), colours.begin() + count, colour);
    slotOf[index] = static_cast<uint8_t>(same - colours.begin());
    if (same == colours.begin() + count) colours[static_cast<std::size_t>(count++)] = colour;
  }
  // At least 2 entries, as GIF needs: few colours make short codes.
  const int tableSize = std::max(2, static_cast<int>(std::bit_ceil(static_cast<unsigned>(count))));
  ColourMap table(tableSize);
  for (int i = 0; i < count; ++i) {
    const Rgb colour = colours[static_cast<std::size_t>(i)];
    table.map->Colors[i] = GifColorType{colour.red, colour.green, colour.blue};
  }

  bytes.clear();
  out_ = &bytes;
  // Each image stays on the canvas under the next (disposal 1), shown for its delay.
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = image.delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, length, extension) != GIF_OK) Fail("its delay");
  if (EGifPutImageDesc(gif_, image.left, image.top, image.width, image.height, false, table.map) != GIF_OK) {
    Fail("its descriptor");
  }
  const auto width = static_cast<std::size_t>(image.width);
  uint8_t* const line = line_.data();
  for (std::size_t row = 0; row < static_cast<std::size_t>(image.height); ++row) {
    const uint8_t* const from = image.pixels.data() + row * width;
    for (std::size_t x = 0; x < width; ++x) line[x] = slotOf[from[x]];
    if (EGifPutLine(gif_, line, image.width) != GIF_OK) Fail("its pixels");
  }
  out_ = nullptr;
}

}  // namespace host
