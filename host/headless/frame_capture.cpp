// The frame capture front end: each whole-screen write taken as an indexed picture, encoded and
// written to its file.
#include "host/headless/frame_capture.h"

#include <array>
#include <cstdio>
#include <span>
#include <string>

#include "host/files/new_file.h"
#include "host/files/written_report.h"
#include "host/files/publishable_name.h"
#include "host/host_error.h"
#include "host/png/png_encoder.h"

namespace host {

FrameCapture::FrameCapture(std::filesystem::path directory, files::Replace replace)
    : directory_(std::move(directory)), replace_(replace) {
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  if (error) {
    throw host::HostError("cannot create the frame directory " + directory_.string() + ": " + error.message());
  }
  if (!std::filesystem::is_directory(directory_, error)) {
    throw host::HostError("the frame directory " + directory_.string() + " is not a directory");
  }
  // A frame's name that holds something no frame replaces (a folder, a FIFO), or one too long,
  // refused before the show, as a file there without --force is at the first frame.
  files::CheckPublishable(FramePath(1), files::Replace::Always);
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(directory_, error)) {
    const std::string name = entry.path().filename().string();
    // A plain file, known from the folder's listing without a look of its own, needs no check.
    std::error_code kindUnknown;
    if (name.starts_with("frame-") && name.ends_with(".png") && !entry.is_regular_file(kindUnknown)) {
      files::CheckPublishable(entry.path(), files::Replace::Always);
    }
  }
  encoded_.reserve(128 * 1024);  // far more than a 320 × 200 indexed PNG takes
}

std::filesystem::path FrameCapture::FramePath(std::size_t number) const {
  std::array<char, 32> name{};
  std::snprintf(name.data(), name.size(), "frame-%05zu.png", number);
  return directory_ / name.data();
}

void FrameCapture::ScreenWritten(const machine::Vga& vga, machine::Tick) {
  TakePicture(vga, false, picture_);
  const std::filesystem::path path = FramePath(framesWritten_ + 1);
  try {
    EncodePng(PngImage{picture_.width, picture_.height, picture_.indices, picture_.palette}, fastPng, encoded_);
  } catch (const host::HostError& error) {
    throw host::HostError("cannot encode " + path.string() + ": " + error.what());
  }
  files::WriteWholeFile(path, encoded_, replace_, " (pass --force to replace the frames there)");
  ++framesWritten_;
  bytesWritten_ += encoded_.size();
}

void FrameCapture::ReportWritten() const {
  files::ReportWritten("wrote", directory_, std::to_string(framesWritten_) + " frames", bytesWritten_);
}

}  // namespace host
