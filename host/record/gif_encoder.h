// A looping GIF written straight from the frames' palette indices: each frame only as the
// rectangle that changed, with the fewest colours that hold it, and every colour exact. The
// images are coded on several cores and written in their order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/picture/dac_colours.h"
#include "host/posix/usable_cores.h"
#include "host/record/gif_image.h"
#include "host/record/ordered_work.h"

struct GifFileType;  // giflib's, seen only by gif_encoder.cpp

namespace host {

// The recorder makes one for a .gif, hands it every frame in order, and calls Finish at the end.
// Frames are kept one behind: a frame that shows what the one before it shows only lengthens its
// delay. Every failure to write throws host::HostError naming the file.
class GifEncoder {
 public:
  // Starts a GIF of width × height pixels (1 to 65535 each) on `fd`, a file open for writing
  // that stays the caller's: it must stay open until Finish or the encoder's end. `name` is the
  // file as messages name it. Images are coded by `threads` workers; with 0, as they come. The
  // file's bytes are the same either way.
  GifEncoder(int fd, std::string name, int width, int height, unsigned threads = posix::UsableCores());
  // Without Finish the GIF is left incomplete and nothing more is written to the file.
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  // One frame: width × height palette indices, rows from the top, in `palette`'s colours, shown
  // for `delay` hundredths of a second (0 to 65535).
  void AddFrame(std::span<const uint8_t> indices, const RgbPalette& palette, int delay);

  // Writes the last frame and the trailer: the GIF is whole only after this.
  void Finish();

  // Images in the file so far, or on their way to it (frames that changed nothing are not counted).
  std::size_t ImagesWritten() const { return imagesWritten_; }

 private:
  struct Rectangle {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left; }
  };
  struct CodedImage {
    GifImage image;
    std::vector<uint8_t> bytes;
  };

  // The pixels of a width × height frame, once the size is known to be one a GIF can have.
  static std::size_t FramePixels(const std::string& name, int width, int height);
  [[noreturn]] void Fail(const std::string& what) const;
  // Where `indices` in `palette` show other colours than the pending frame.
  Rectangle ChangesFromPending(std::span<const uint8_t> indices, const RgbPalette& palette) const;
  void WritePending();  // hands the pending frame's rectangle to be coded
  void WriteAll(std::span<const uint8_t> bytes);
  static int WriteBytes(GifFileType* gif, const uint8_t* bytes, int count);

  int fd_;
  std::string name_;
  int width_, height_;
  GifFileType* gif_ = nullptr;  // the file's header and trailer
  int writeErrno_ = 0;          // errno of the write that failed, for the message
  bool abandoned_ = false;      // being destroyed unfinished: write nothing more

  bool havePending_ = false;  // a frame waits for its delay to be known
  std::vector<uint8_t> pendingIndices_;
  RgbPalette pendingPalette_{};
  int pendingDelay_ = 0;
  Rectangle pendingChanges_;  // where it differs from the canvas (the frame written before it)
  std::size_t imagesWritten_ = 0;
  OrderedWork<CodedImage, GifImageCoder> images_;  // last, its workers stopped first
};

}  // namespace host
