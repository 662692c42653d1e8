// The GIF writer: frames kept one behind, their changed rectangles coded by the workers of a ring
// and written from the recorder's thread in their order, between giflib's header and trailer.
#include "host/record/gif_encoder.h"

#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "host/host_error.h"
#include "host/posix/write_all.h"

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

// Writes all of `count` bytes unless the file refuses; the bytes written, errno set on a refusal.
int WriteFully(int fd, const uint8_t* bytes, int count, int& error) {
  const posix::Written written = posix::WriteAll(fd, bytes, static_cast<std::size_t>(count), posix::WhenFull::Return);
  if (written.error != 0) error = written.error;
  return static_cast<int>(written.bytes);
}

// Colours packed in a word, for comparing a pixel with one load on each side.
std::array<uint32_t, 256> Packed(const RgbPalette& palette) {
  std::array<uint32_t, 256> packed{};
  for (std::size_t i = 0; i < 256; ++i) {
    packed[i] = uint32_t{palette[i].red} << 16 | uint32_t{palette[i].green} << 8 | palette[i].blue;
  }
  return packed;
}

}  // namespace

std::size_t GifEncoder::FramePixels(const std::string& name, int width, int height) {
  if (width < 1 || height < 1 || width > 65535 || height > 65535) {
    throw HostError("GIF " + name + ": a size of " + std::to_string(width) + " × " + std::to_string(height) +
                    " is not 1 to 65535 pixels each way");
  }
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

GifEncoder::GifEncoder(int fd, std::string name, int width, int height, unsigned threads)
    : fd_(fd),
      name_(std::move(name)),
      width_(width),
      height_(height),
      pendingIndices_(FramePixels(name_, width, height)),
      images_(
          threads, [](CodedImage& coded, GifImageCoder& coder) { coder.Code(coded.image, coded.bytes); },
          [this](CodedImage& coded) { WriteAll(coded.bytes); }, width, height) {
  int error = 0;
  gif_ = EGifOpen(this, &GifEncoder::WriteBytes, &error);
  if (gif_ == nullptr) throw HostError("GIF " + name_ + ": " + GifErrorString(error));
  try {
    EGifSetGifVersion(gif_, true);
    // No global colour table: every image brings its own.
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) != GIF_OK) Fail("the screen descriptor");
    PutLoopForEver(gif_, [this](const std::string& what) { Fail(what); });
  } catch (...) {
    // No destructor runs for an encoder that was never made (its members' do, the ring's too).
    abandoned_ = true;
    EGifCloseFile(gif_, &error);
    throw;
  }
}

GifEncoder::~GifEncoder() {
  images_.Stop();
  if (gif_ == nullptr) return;
  abandoned_ = true;
  int error = 0;
  EGifCloseFile(gif_, &error);  // frees it; the trailer it tries to write goes nowhere
}

int GifEncoder::WriteBytes(GifFileType* gif, const uint8_t* bytes, int count) {
  auto& encoder = *static_cast<GifEncoder*>(gif->UserData);
  if (encoder.abandoned_) return count;
  return WriteFully(encoder.fd_, bytes, count, encoder.writeErrno_);
}

void GifEncoder::WriteAll(std::span<const uint8_t> bytes) {
  const auto count = static_cast<int>(bytes.size());
  if (WriteFully(fd_, bytes.data(), count, writeErrno_) != count) {
    throw HostError("writing the GIF " + name_ + " (an image): " + std::strerror(writeErrno_));
  }
}

void GifEncoder::Fail(const std::string& what) const {
  std::string message = "writing the GIF " + name_ + " (" + what + "): " + GifErrorString(gif_->Error);
  if (writeErrno_ != 0) message += ": " + std::string(std::strerror(writeErrno_));
  throw HostError(message);
}

GifEncoder::Rectangle GifEncoder::ChangesFromPending(std::span<const uint8_t> indices, const RgbPalette& palette) const {
  // Rows of the same indices in the same palette are the same; any other row is compared by
  // colour, since different indices may hold one colour.
  const bool samePalette = palette == pendingPalette_;
  const std::array<uint32_t, 256> now = Packed(palette), was = Packed(pendingPalette_);
  const auto width = static_cast<std::size_t>(width_);
  Rectangle changes{width_, height_, 0, 0};
  for (int y = 0; y < height_; ++y) {
    const uint8_t* a = indices.data() + static_cast<std::size_t>(y) * width;
    const uint8_t* b = pendingIndices_.data() + static_cast<std::size_t>(y) * width;
    if (samePalette && std::memcmp(a, b, width) == 0) continue;
    std::size_t first = 0;
    while (first < width && now[a[first]] == was[b[first]]) ++first;
    if (first == width) continue;
    std::size_t last = width - 1;
    while (now[a[last]] == was[b[last]]) --last;
    changes.left = std::min(changes.left, static_cast<int>(first));
    changes.right = std::max(changes.right, static_cast<int>(last) + 1);
    changes.top = std::min(changes.top, y);
    changes.bottom = y + 1;
  }
  return changes;
}

void GifEncoder::AddFrame(std::span<const uint8_t> indices, const RgbPalette& palette, int delay) {
  if (indices.size() != pendingIndices_.size()) {
    throw HostError("GIF " + name_ + ": a frame of " + std::to_string(indices.size()) + " pixels for a " +
                    std::to_string(width_) + " × " + std::to_string(height_) + " picture");
  }
  if (delay < 0 || delay > 65535) throw HostError("GIF " + name_ + ": a delay of " + std::to_string(delay) + " hundredths");
  // The first image is the whole picture; each later one what differs from the frame before it,
  // which is what the canvas shows once that frame is written.
  Rectangle changes{0, 0, width_, height_};
  if (havePending_) {
    changes = ChangesFromPending(indices, palette);
    if (changes.Empty() && pendingDelay_ + delay <= 65535) {
      pendingDelay_ += delay;
      return;
    }
    WritePending();
    if (changes.Empty()) changes = {0, 0, 1, 1};  // only a longer pause: one pixel
  }
  std::copy(indices.begin(), indices.end(), pendingIndices_.begin());
  pendingPalette_ = palette;
  pendingDelay_ = delay;
  pendingChanges_ = changes;
  havePending_ = true;
}

void GifEncoder::WritePending() {
  GifImage& image = images_.Next().image;
  const Rectangle& changes = pendingChanges_;
  image.left = changes.left, image.top = changes.top;
  image.width = changes.right - changes.left, image.height = changes.bottom - changes.top;
  image.delay = pendingDelay_;
  image.palette = pendingPalette_;
  image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    const auto from = pendingIndices_.begin() +
                      static_cast<std::ptrdiff_t>(static_cast<std::size_t>(changes.top + y) * static_cast<std::size_t>(width_) +
                                                  static_cast<std::size_t>(changes.left));
    std::copy(from, from + image.width, image.pixels.begin() + static_cast<std::ptrdiff_t>(y) * image.width);
  }
  images_.Submit();
  havePending_ = false;
  ++imagesWritten_;
  images_.WriteDone();
}

void GifEncoder::Finish() {
  if (gif_ == nullptr) throw HostError("GIF " + name_ + ": finished twice");
  if (havePending_) WritePending();
  images_.Flush();
  images_.Stop();
  int error = 0;
  GifFileType* const gif = std::exchange(gif_, nullptr);
  if (EGifCloseFile(gif, &error) != GIF_OK) {
    std::string message = "writing the GIF " + name_ + " (its end): " + GifErrorString(error);
    if (writeErrno_ != 0) message += ": " + std::string(std::strerror(writeErrno_));
    throw HostError(message);
  }
}

}  // namespace host
