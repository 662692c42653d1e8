// A looping GIF written straight from the frames' palette indices: each frame only as the
// rectangle that changed, with the fewest colours that hold it, and every colour exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/picture/dac_colours.h"

struct GifFileType;  // giflib's, seen only by gif_encoder.cpp

namespace host {

// The recorder makes one for a .gif, hands it every frame in order, and calls Finish at the end.
// Frames are kept one behind: a frame that shows what the one before it shows only lengthens its
// delay. Every failure to write throws host::HostError naming the file.
class GifEncoder {
 public:
  // Starts a GIF of width × height pixels (1 to 65535 each) on `fd`, a file open for writing
  // that stays the caller's: it must stay open until Finish or the encoder's end. `name` is the
  // file as messages name it.
  GifEncoder(int fd, std::string name, int width, int height);
  // Without Finish the GIF is left incomplete and nothing more is written to the file.
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  // One frame: width × height palette indices, rows from the top, in `palette`'s colours, shown
  // for `delay` hundredths of a second (0 to 65535).
  void AddFrame(std::span<const uint8_t> indices, const RgbPalette& palette, int delay);

  // Writes the last frame and the trailer: the GIF is whole only after this.
  void Finish();

  // Images in the file so far (frames that changed nothing are not counted).
  std::size_t ImagesWritten() const { return imagesWritten_; }

 private:
  [[noreturn]] void Fail(const std::string& what) const;
  void WritePending();
  static int WriteBytes(GifFileType* gif, const uint8_t* bytes, int count);

  int fd_;
  std::string name_;
  int width_, height_;
  GifFileType* gif_ = nullptr;
  int writeErrno_ = 0;     // errno of the write that failed, for the message
  bool abandoned_ = false;  // being destroyed unfinished: write nothing more

  bool havePending_ = false;  // a frame waits for its delay to be known
  std::vector<uint8_t> pendingIndices_;
  RgbPalette pendingPalette_{};
  int pendingDelay_ = 0;
  bool shownAny_ = false;    // the canvas holds a frame
  std::vector<Rgb> shown_;   // the canvas as a viewer shows it after the images written so far
  std::vector<uint8_t> line_;  // one row of a rectangle, in its colour table's indices
  std::size_t imagesWritten_ = 0;
};

}  // namespace host
