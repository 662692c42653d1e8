// RGB pictures to PNG through libpng's simplified writing interface.
#include "host/png/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/host_error.h"

namespace host {

// Checks the pixel count, has libpng encode the whole picture in one call, then flushes the file;
// a failure at each stage throws a HostError that starts with the path.
static_assert(sizeof(Rgb) == 3, "an Rgb row is libpng's packed RGB row");

void WriteRgbPng(std::FILE* file, const std::filesystem::path& path, int width, int height,
                 std::span<const Rgb> pixels) {
  // The signs are tested first because a negative size would turn huge in the casts. libpng gets a
  // bare pointer, so the count must match exactly: 4 x 3 needs 12 pixels.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    throw host::HostError(path.string() + ": a picture of " + std::to_string(pixels.size()) +
                             " pixels is not " + std::to_string(width) + " x " + std::to_string(height));
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // Stride 0 means rows packed without gaps, top row first.
  const int written = png_image_write_to_stdio(&image, file, 0, pixels.data(), 0, nullptr);
  const std::string message = image.message;
  png_image_free(&image);
  if (written == 0) throw host::HostError(path.string() + ": cannot write the PNG: " + message);
  // Buffered bytes may meet a full disk only when flushed.
  if (std::fflush(file) != 0 || std::ferror(file) != 0) {
    throw host::HostError(path.string() + ": cannot write the PNG: " + std::strerror(errno));
  }
}

}  // namespace host
