// The frame capture front end: each whole-screen write taken as an indexed picture, encoded and
// written to its file.
#include "host/headless/frame_capture.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <span>
#include <string>
#include <system_error>

#include "host/host_error.h"
#include "host/png/png_encoder.h"

namespace host {

namespace {

std::string SystemMessage(int error) { return std::error_code(error, std::generic_category()).message(); }

// Writes the whole file and closes it, checking both: a full disk often shows only at the close.
// A file that could not be completed is removed, so the directory holds whole frames only.
void WriteWholeFile(const std::filesystem::path& path, std::span<const uint8_t> bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) throw host::HostError("cannot create " + path.string() + ": " + SystemMessage(errno));
  int error = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) error = errno != 0 ? errno : EIO;
  if (std::fclose(file) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  if (error != 0) {
    std::remove(path.c_str());
    throw host::HostError("cannot write " + path.string() + ": " + SystemMessage(error));
  }
}

}  // namespace

FrameCapture::FrameCapture(std::filesystem::path directory) : directory_(std::move(directory)) {
  std::error_code error;
  std::filesystem::create_directories(directory_, error);
  if (error) {
    throw host::HostError("cannot create the frame directory " + directory_.string() + ": " + error.message());
  }
  if (!std::filesystem::is_directory(directory_, error)) {
    throw host::HostError("the frame directory " + directory_.string() + " is not a directory");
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
  WriteWholeFile(path, encoded_);
  ++framesWritten_;
}

}  // namespace host
