// The GIF writer on giflib: frames kept one behind, written as their changed rectangle.
#include "host/record/gif_encoder.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/host_error.h"

namespace host {

namespace {

// The NETSCAPE2.0 application block: loop for ever.
void PutLoopForEver(GifFileType* gif, const auto& fail) {
  static constexpr char application[] = "NETSCAPE2.0";
  static constexpr uint8_t loop[] = {1, 0, 0};  // sub-block 1, count 0 (for ever), little-endian
  if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif, 11, application) != GIF_OK || EGifPutExtensionBlock(gif, 3, loop) != GIF_OK ||
      EGifPutExtensionTrailer(gif) != GIF_OK) {
    fail("the looping block");
  }
}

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

GifEncoder::GifEncoder(int fd, std::string name, int width, int height)
    : fd_(fd), name_(std::move(name)), width_(width), height_(height) {
  if (width < 1 || height < 1 || width > 65535 || height > 65535) {
    throw HostError("GIF " + name_ + ": a size of " + std::to_string(width) + " × " + std::to_string(height) +
                    " is not 1 to 65535 pixels each way");
  }
  int error = 0;
  gif_ = EGifOpen(this, &GifEncoder::WriteBytes, &error);
  if (gif_ == nullptr) throw HostError("GIF " + name_ + ": " + GifErrorString(error));
  try {
    EGifSetGifVersion(gif_, true);
    // No global colour table: every image brings its own.
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) != GIF_OK) Fail("the screen descriptor");
    PutLoopForEver(gif_, [this](const std::string& what) { Fail(what); });
  } catch (...) {
    abandoned_ = true;
    EGifCloseFile(gif_, &error);
    throw;
  }
  const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  pendingIndices_.resize(pixels);
  shown_.resize(pixels);
  line_.resize(static_cast<std::size_t>(width));
}

GifEncoder::~GifEncoder() {
  if (gif_ == nullptr) return;
  abandoned_ = true;
  int error = 0;
  EGifCloseFile(gif_, &error);  // frees it; the trailer it tries to write goes nowhere
}

int GifEncoder::WriteBytes(GifFileType* gif, const uint8_t* bytes, int count) {
  auto& encoder = *static_cast<GifEncoder*>(gif->UserData);
  if (encoder.abandoned_) return count;
  int written = 0;
  while (written < count) {
    const ssize_t n = ::write(encoder.fd_, bytes + written, static_cast<std::size_t>(count - written));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      encoder.writeErrno_ = n < 0 ? errno : EIO;
      return written;
    }
    written += static_cast<int>(n);
  }
  return written;
}

void GifEncoder::Fail(const std::string& what) const {
  std::string message = "writing the GIF " + name_ + " (" + what + "): " + GifErrorString(gif_->Error);
  if (writeErrno_ != 0) message += ": " + std::string(std::strerror(writeErrno_));
  throw HostError(message);
}

void GifEncoder::AddFrame(std::span<const uint8_t> indices, const RgbPalette& palette, int delay) {
  if (indices.size() != pendingIndices_.size()) {
    throw HostError("GIF " + name_ + ": a frame of " + std::to_string(indices.size()) + " pixels for a " +
                    std::to_string(width_) + " × " + std::to_string(height_) + " picture");
  }
  if (delay < 0 || delay > 65535) throw HostError("GIF " + name_ + ": a delay of " + std::to_string(delay) + " hundredths");
  if (havePending_ && pendingDelay_ + delay <= 65535) {
    bool same = true;
    for (std::size_t i = 0; i < indices.size() && same; ++i) {
      same = palette[indices[i]] == pendingPalette_[pendingIndices_[i]];
    }
    if (same) {
      pendingDelay_ += delay;
      return;
    }
  }
  if (havePending_) WritePending();
  std::copy(indices.begin(), indices.end(), pendingIndices_.begin());
  pendingPalette_ = palette;
  pendingDelay_ = delay;
  havePending_ = true;
}

void GifEncoder::WritePending() {
  // The rectangle whose colours differ from the canvas: all of it for the first image.
  int left = 0, top = 0, right = width_, bottom = height_;
  if (shownAny_) {
    left = width_, top = height_, right = 0, bottom = 0;
    for (int y = 0; y < height_; ++y) {
      const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
      int first = -1, last = -1;
      for (int x = 0; x < width_; ++x) {
        if (pendingPalette_[pendingIndices_[row + static_cast<std::size_t>(x)]] != shown_[row + static_cast<std::size_t>(x)]) {
          if (first < 0) first = x;
          last = x;
        }
      }
      if (first < 0) continue;
      left = std::min(left, first), right = std::max(right, last + 1);
      top = std::min(top, y), bottom = y + 1;
    }
    if (right <= left) left = 0, top = 0, right = 1, bottom = 1;  // only a longer pause: one pixel
  }

  // The colours the rectangle uses, each once, in a table of the next power of two (at least 2,
  // as GIF needs): few colours make short codes.
  std::array<int16_t, 256> slotOf{};
  slotOf.fill(-1);
  std::array<Rgb, 256> colours{};
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    for (int x = left; x < right; ++x) {
      const uint8_t index = pendingIndices_[row + static_cast<std::size_t>(x)];
      if (slotOf[index] >= 0) continue;
      const Rgb colour = pendingPalette_[index];
      const auto same = std::find(colours.begin(), colours.begin() + count, colour);
      slotOf[index] = static_cast<int16_t>(same - colours.begin());
      if (same == colours.begin() + count) colours[static_cast<std::size_t>(count++)] = colour;
    }
  }
  const int tableSize = std::max(2, static_cast<int>(std::bit_ceil(static_cast<unsigned>(count))));
  ColourMap table(tableSize);
  for (int i = 0; i < count; ++i) {
    table.map->Colors[i] = GifColorType{colours[static_cast<std::size_t>(i)].red, colours[static_cast<std::size_t>(i)].green,
                                        colours[static_cast<std::size_t>(i)].blue};
  }

  // Each image stays on the canvas under the next (disposal 1), shown for its delay.
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = pendingDelay_;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, length, extension) != GIF_OK) Fail("a frame's delay");
  if (EGifPutImageDesc(gif_, left, top, right - left, bottom - top, false, table.map) != GIF_OK) {
    Fail("an image descriptor");
  }
  for (int y = top; y < bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
    for (int x = left; x < right; ++x) {
      const uint8_t index = pendingIndices_[row + static_cast<std::size_t>(x)];
      line_[static_cast<std::size_t>(x - left)] = static_cast<uint8_t>(slotOf[index]);
      shown_[row + static_cast<std::size_t>(x)] = pendingPalette_[index];
    }
    if (EGifPutLine(gif_, line_.data(), right - left) != GIF_OK) Fail("an image's pixels");
  }
  shownAny_ = true;
  havePending_ = false;
  ++imagesWritten_;
}

void GifEncoder::Finish() {
  if (gif_ == nullptr) throw HostError("GIF " + name_ + ": finished twice");
  if (havePending_) WritePending();
  int error = 0;
  GifFileType* const gif = std::exchange(gif_, nullptr);
  if (EGifCloseFile(gif, &error) != GIF_OK) {
    std::string message = "writing the GIF " + name_ + " (its end): " + GifErrorString(error);
    if (writeErrno_ != 0) message += ": " + std::string(std::strerror(writeErrno_));
    throw HostError(message);
  }
}

}  // namespace host
