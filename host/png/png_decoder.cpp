// Decoding through png_image: libpng converts every colour type and bit depth to RGBA bytes.
#include "host/png/png_decoder.h"

#include <png.h>

#include <cstddef>
#include <string>

#include "host/host_error.h"

namespace host {

namespace {

// Frees libpng's state for the image however the decoding ends.
struct ImageHold {
  png_image image{};
  ImageHold() { image.version = PNG_IMAGE_VERSION; }
  ~ImageHold() { png_image_free(&image); }
  ImageHold(const ImageHold&) = delete;
  ImageHold& operator=(const ImageHold&) = delete;
};

}  // namespace

ArgbPicture DecodePngFile(const std::filesystem::path& path) {
  ImageHold hold;
  png_image& image = hold.image;
  const auto fail = [&] { throw HostError(path.string() + ": cannot decode the PNG: " + image.message); };
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) fail();
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) fail();

  ArgbPicture picture;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.words.resize(static_cast<std::size_t>(image.width) * image.height);
  for (std::size_t i = 0; i < picture.words.size(); ++i) {
    const uint8_t* pixel = &bytes[i * 4];
    picture.words[i] = uint32_t{pixel[3]} << 24 | uint32_t{pixel[0]} << 16 | uint32_t{pixel[1]} << 8 | pixel[2];
  }
  return picture;
}

}  // namespace host
