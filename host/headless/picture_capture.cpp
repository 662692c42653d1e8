// The still picture: the refresh at the moment, through the pipeline's scaler into a PNG.
#include "host/headless/picture_capture.h"

#include <span>
#include <string>
#include <vector>

#include "host/files/new_file.h"
#include "host/files/written_report.h"
#include "host/files/publishable_name.h"
#include "host/host_error.h"
#include "host/picture/indexed_picture.h"
#include "host/png/png_encoder.h"
#include "host/png/striped_png.h"
#include "host/posix/usable_cores.h"

namespace host {

// Lets refreshes pass until the moment is reached, writes that one as a PNG and stops the program
// by throwing ProgramStop. The name is checked here, before the show runs. If the program ends
// first, ProgramEnded writes the final screen instead, and written_ keeps it from writing a second
// picture.
PictureCapture::PictureCapture(std::filesystem::path path, machine::Tick moment, Size size, Scale scale,
                           files::Replace replace)
    : path_(std::move(path)), moment_(moment), size_(size), scale_(scale), replace_(replace) {
  files::CheckPublishable(path_, replace_, " (pass --force to replace it)");
}

void PictureCapture::Refresh(const machine::Vga& vga, uint64_t refresh, machine::Tick) {
  lastRefresh_ = refresh;
  // A moment one tick after refresh 5 is passed over at 5 and taken at 6.
  if (refresh * machine::ticksPerRefresh < moment_) return;
  Write(vga, refresh);
  // Reached only when Write succeeded: its exception would leave first, so a failed file never
  // ends as exit code 0.
  throw machine::ProgramStop{0};
}

void PictureCapture::ProgramEnded(const machine::Vga& vga, machine::Tick, int) {
  if (written_) return;
  // The final screen stays up; only the cursor's blink phase moves on to the moment.
  const uint64_t atMoment = (moment_ + machine::ticksPerRefresh - 1) / machine::ticksPerRefresh;
  // The division rounds up, as Refresh's test does; the maximum keeps the blink phase from going
  // back before the last refresh seen.
  Write(vga, std::max(atMoment, lastRefresh_));
}

void PictureCapture::Write(const machine::Vga& vga, uint64_t refresh) {
  const RgbPicture drawn = DrawRgbPictureOnBlack(TakePicture(vga, CursorVisibleAt(refresh)), scale_, size_);
  static_assert(sizeof(Rgb) == 3, "an RGB picture is packed RGB bytes");
  // A view into drawn, not a copy: drawn must live until the encoder returns.
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(drawn.pixels.data()), drawn.pixels.size() * 3);
  std::vector<uint8_t> png;
  EncodeStripedPng(PngImage{drawn.width, drawn.height, bytes, {}}, picturePng, posix::UsableCores(), png);
  files::WriteWholeFile(path_, png, replace_, " (pass --force to replace it)");
  // Set after the file is written, so a throw leaves nothing to report.
  written_ = true;
  bytesWritten_ = png.size();
}

void PictureCapture::ReportWritten() const {
  if (!written_) return;
  files::ReportWritten("wrote", path_, std::to_string(size_.width) + "x" + std::to_string(size_.height), bytesWritten_);
}

}  // namespace host
