// The frame capture front end: each whole-screen write encoded with libpng and written to its file.
#include "host/headless/frame_capture.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "host/files/new_file.h"
#include "host/picture/dac_colours.h"
#include "host/picture/monitor_picture.h"
#include "host/host_error.h"

namespace host {

namespace {

// Chosen by timing whole shows (see the README): the frames are a few hundred points on black,
// so run-length matching with no row filter compresses them about as well as full deflate with
// the adaptive filters, several times faster.
constexpr int compressionLevel = 1;
constexpr int compressionStrategy = Z_RLE;

// Far more than a 320 × 200 indexed PNG can take: 64,200 filtered bytes stored uncompressed, plus
// the palette and the chunk headers.
constexpr std::size_t encodedCapacity = 128 * 1024;

// Where libpng's write callback puts the file; its size is fixed because the callback runs inside
// libpng's C frames, where nothing may throw.
struct EncodeBuffer {
  uint8_t* data;
  std::size_t capacity;
  std::size_t size;
};

using ErrorText = std::array<char, 256>;

void AppendToBuffer(png_structp png, png_bytep bytes, png_size_t count) {
  auto& buffer = *static_cast<EncodeBuffer*>(png_get_io_ptr(png));
  if (count > buffer.capacity - buffer.size) png_error(png, "the encoded frame outgrew its buffer");
  std::memcpy(buffer.data + buffer.size, bytes, count);
  buffer.size += count;
}

void FlushNothing(png_structp) {}

[[noreturn]] void KeepErrorAndLeave(png_structp png, png_const_charp message) {
  auto& text = *static_cast<ErrorText*>(png_get_error_ptr(png));
  std::snprintf(text.data(), text.size(), "%s", message);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Encodes one frame; false (with libpng's message in `error`) if libpng failed. Only trivially
// destructible objects live here, as libpng leaves by longjmp.
bool EncodeIndexedPng(std::span<const uint8_t, machine::pixelCount> pixels, const std::array<png_color, 256>& palette,
                      EncodeBuffer& out, ErrorText& error) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, KeepErrorAndLeave, IgnoreWarning);
  if (png == nullptr) {
    std::snprintf(error.data(), error.size(), "libpng could not start an encoder");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(error.data(), error.size(), "libpng could not start an encoder");
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToBuffer, FlushNothing);
  png_set_IHDR(png, info, graphicsWidth, graphicsHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, compressionLevel);
  png_set_compression_strategy(png, compressionStrategy);
  png_set_compression_buffer_size(png, encodedCapacity);  // one IDAT chunk
  png_write_info(png, info);
  for (int row = 0; row < graphicsHeight; ++row) png_write_row(png, pixels.data() + row * graphicsWidth);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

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
  encoded_.resize(encodedCapacity);
}

std::filesystem::path FrameCapture::FramePath(std::size_t number) const {
  std::array<char, 32> name{};
  std::snprintf(name.data(), name.size(), "frame-%05zu.png", number);
  return directory_ / name.data();
}

void FrameCapture::ScreenWritten(const machine::Vga& vga, machine::Tick) {
  const RgbPalette colours = ExpandDac(vga.Dac());
  std::array<png_color, 256> palette{};
  for (std::size_t i = 0; i < palette.size(); ++i) palette[i] = png_color{colours[i].red, colours[i].green, colours[i].blue};

  const std::filesystem::path path = FramePath(framesWritten_ + 1);
  EncodeBuffer buffer{encoded_.data(), encoded_.size(), 0};
  ErrorText error{};
  if (!EncodeIndexedPng(vga.Pixels(), palette, buffer, error)) {
    throw host::HostError("cannot encode " + path.string() + ": " + error.data());
  }
  files::WriteWholeFile(path, std::span<const uint8_t>(buffer.data, buffer.size), replace_,
                        " (pass --force to replace the frames there)");
  ++framesWritten_;
}

}  // namespace host
