// The PNG encoder: libpng's writing interface into a growing buffer.
#include "host/png/png_encoder.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <string>

#include "host/host_error.h"

namespace host {

namespace {

using ErrorText = std::array<char, 256>;

// Both live in the caller's frame: libpng's callbacks run inside its C frames, where nothing may
// throw, so a failure to grow the buffer becomes a libpng error.
struct Output {
  // Borrowed from EncodePng's caller; it has to outlive the encoding.
  std::vector<uint8_t>* bytes;
  ErrorText error;
};

// libpng calls this with each run of finished bytes, in file order, so appending them builds the
// file.
void Append(png_structp png, png_bytep data, png_size_t count) {
  auto& output = *static_cast<Output*>(png_get_io_ptr(png));
  // The failure is only noted inside the handler: png_error leaves by longjmp, which must not jump
  // out of a catch block while its exception is still alive.
  bool grown = true;
  try {
    output.bytes->insert(output.bytes->end(), data, data + count);
  } catch (const std::bad_alloc&) {
    grown = false;
  }
  if (!grown) png_error(png, "out of memory for the encoded picture");
}

// Given a null flush function, libpng would fall back on its own, which treats the io pointer as a
// FILE*.
void FlushNothing(png_structp) {}

// Copies the message, cut to 255 characters and a terminator, before the jump abandons libpng's
// frames, then lands at the setjmp in Encode with the value 1.
[[noreturn]] void KeepErrorAndLeave(png_structp png, png_const_charp message) {
  auto& output = *static_cast<Output*>(png_get_error_ptr(png));
  std::snprintf(output.error.data(), output.error.size(), "%s", message);
  png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

int FilterBit(PngSettings::Filter filter) {
  switch (filter) {
    case PngSettings::Filter::none: return PNG_FILTER_NONE;
    case PngSettings::Filter::sub: return PNG_FILTER_SUB;
    case PngSettings::Filter::up: return PNG_FILTER_UP;
    case PngSettings::Filter::paeth: return PNG_FILTER_PAETH;
    case PngSettings::Filter::adaptive: break;
  }
  return PNG_ALL_FILTERS;
}

// False (with libpng's message in `output.error`) if libpng failed. Only trivially destructible
// objects live here, as libpng leaves by longjmp.
bool Encode(const PngImage& image, const PngSettings& settings, Output& output) {
  const bool indexed = !image.palette.empty();
  std::array<png_color, 256> palette{};
  // Relies on EncodePng having refused more than 256 entries.
  for (std::size_t i = 0; i < image.palette.size(); ++i) {
    palette[i] = png_color{image.palette[i].red, image.palette[i].green, image.palette[i].blue};
  }
  // A row 320 pixels wide is 320 bytes indexed, 960 as RGB.
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * (indexed ? 1 : 3);

  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &output, KeepErrorAndLeave, IgnoreWarning);
  if (png == nullptr) {
    std::snprintf(output.error.data(), output.error.size(), "libpng could not start an encoder");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(output.error.data(), output.error.size(), "libpng could not start an encoder");
    return false;
  }
  // Returns 0 at first; a libpng error in any call below comes back here with 1. Both pointers are
  // set before this and not changed until they are destroyed, so they still hold their values
  // after the jump.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &output, Append, FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
               indexed ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (indexed) png_set_PLTE(png, info, palette.data(), static_cast<int>(image.palette.size()));
  if (settings.markSrgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  if (settings.filter != PngSettings::Filter::adaptive) png_set_filter(png, PNG_FILTER_TYPE_BASE, FilterBit(settings.filter));
  if (settings.level >= 0) png_set_compression_level(png, settings.level);
  if (settings.strategy == PngSettings::Strategy::runLength) png_set_compression_strategy(png, Z_RLE);
  if (settings.idatSize > 0) png_set_compression_buffer_size(png, settings.idatSize);
  // Writes the chunks that precede the pixels, so the header, palette and compression settings
  // have to be in place by now.
  png_write_info(png, info);
  for (int row = 0; row < image.height; ++row) {
    png_write_row(png, image.pixels.data() + static_cast<std::size_t>(row) * rowBytes);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

void EncodePng(const PngImage& image, const PngSettings& settings, std::vector<uint8_t>& out) {
  const bool indexed = !image.palette.empty();
  const std::size_t pixelBytes = indexed ? 1 : 3;
  // The signs are tested first, so the casts only see positive sizes. 320 x 200 needs exactly
  // 64,000 bytes indexed or 192,000 as RGB; with fewer, the row loop would read past the end.
  if (image.width <= 0 || image.height <= 0 || image.palette.size() > 256 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * pixelBytes) {
    throw HostError("a PNG cannot hold " + std::to_string(image.pixels.size()) + " bytes as " +
                    std::to_string(image.width) + " x " + std::to_string(image.height) +
                    (indexed ? " indexed pixels" : " RGB pixels"));
  }
  out.clear();
  Output output{&out, {}};
  // Thrown only once Encode has freed libpng's state and no C frame is left to cross. `out` may
  // then hold the beginning of a file.
  if (!Encode(image, settings, output)) throw HostError(output.error.data());
}

std::vector<uint8_t> EncodePng(const PngImage& image, const PngSettings& settings) {
  std::vector<uint8_t> out;
  EncodePng(image, settings, out);
  return out;
}

}  // namespace host
