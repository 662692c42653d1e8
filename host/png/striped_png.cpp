// The striped PNG: signature, IHDR, PLTE or sRGB, one IDAT a strip (the first opens the zlib
// stream, the last closes it with the Adler-32 of all the strips, combined), IEND.
#include "host/png/striped_png.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "host/host_error.h"

namespace host {

namespace {

void AppendWord(std::vector<uint8_t>& out, uint32_t value) {
  out.insert(out.end(), {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                         static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
}

void AppendChunk(std::vector<uint8_t>& out, const char (&type)[5], std::span<const uint8_t> data) {
  AppendWord(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  crc = crc32_z(crc, data.data(), data.size());
  AppendWord(out, static_cast<uint32_t>(crc));
}

uint8_t FilterByte(PngSettings::Filter filter) {
  switch (filter) {
    case PngSettings::Filter::sub: return 1;
    case PngSettings::Filter::up: return 2;
    case PngSettings::Filter::paeth: return 4;
    case PngSettings::Filter::none:
    case PngSettings::Filter::adaptive: break;
  }
  return 0;
}

uint8_t Paeth(int left, int above, int aboveLeft) {
  const int estimate = left + above - aboveLeft;
  const int toLeft = std::abs(estimate - left), toAbove = std::abs(estimate - above), toAboveLeft = std::abs(estimate - aboveLeft);
  if (toLeft <= toAbove && toLeft <= toAboveLeft) return static_cast<uint8_t>(left);
  return static_cast<uint8_t>(toAbove <= toAboveLeft ? above : aboveLeft);
}

// One row as the file stores it: its filter's byte, then each byte less its prediction.
// `above` is null for the picture's first row (a row of zeros).
void FilterRow(PngSettings::Filter filter, const uint8_t* row, const uint8_t* above, std::size_t bytes, std::size_t pixelBytes,
               uint8_t* out) {
  *out++ = FilterByte(filter);
  switch (filter) {
    case PngSettings::Filter::sub:
      for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(row[i] - (i >= pixelBytes ? row[i - pixelBytes] : 0));
      return;
    case PngSettings::Filter::up:
      for (std::size_t i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>(row[i] - (above != nullptr ? above[i] : 0));
      return;
    case PngSettings::Filter::paeth:
      for (std::size_t i = 0; i < bytes; ++i) {
        const int left = i >= pixelBytes ? row[i - pixelBytes] : 0;
        const int up = above != nullptr ? above[i] : 0;
        const int upLeft = above != nullptr && i >= pixelBytes ? above[i - pixelBytes] : 0;
        out[i] = static_cast<uint8_t>(row[i] - Paeth(left, up, upLeft));
      }
      return;
    case PngSettings::Filter::none:
    case PngSettings::Filter::adaptive: break;
  }
  std::copy(row, row + bytes, out);
}

// A strip's rows filtered and deflated: raw deflate blocks ending on a byte boundary (the last
// strip's ending the stream), and the Adler-32 of the filtered bytes.
struct Strip {
  int firstRow = 0, rows = 0;
  std::vector<uint8_t> deflated;
  uLong sum = 0;
  bool failed = false;
};

void DeflateStrip(const PngImage& image, const PngSettings& settings, std::size_t rowBytes, std::size_t pixelBytes, bool last,
                  Strip& strip) {
  std::vector<uint8_t> filtered((rowBytes + 1) * static_cast<std::size_t>(strip.rows));
  for (int y = 0; y < strip.rows; ++y) {
    const std::size_t row = static_cast<std::size_t>(strip.firstRow + y);
    const uint8_t* pixels = image.pixels.data() + row * rowBytes;
    FilterRow(settings.filter, pixels, row > 0 ? pixels - rowBytes : nullptr, rowBytes, pixelBytes,
              filtered.data() + static_cast<std::size_t>(y) * (rowBytes + 1));
  }
  strip.sum = adler32_z(adler32(0, nullptr, 0), filtered.data(), filtered.size());

  z_stream stream{};
  const int strategy = settings.strategy == PngSettings::Strategy::runLength ? Z_RLE : Z_DEFAULT_STRATEGY;
  if (deflateInit2(&stream, settings.level, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
    strip.failed = true;
    return;
  }
  strip.deflated.resize(deflateBound(&stream, static_cast<uLong>(filtered.size())) + 16);
  stream.next_in = filtered.data();
  stream.avail_in = static_cast<uInt>(filtered.size());
  stream.next_out = strip.deflated.data();
  stream.avail_out = static_cast<uInt>(strip.deflated.size());
  // A sync flush ends the strip's blocks on a byte boundary with an empty stored block, after
  // which the next strip's blocks follow as if one compressor had made them all.
  const int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
  strip.failed = last ? result != Z_STREAM_END : (result != Z_OK || stream.avail_in != 0);
  strip.deflated.resize(strip.deflated.size() - stream.avail_out);
  deflateEnd(&stream);
}

}  // namespace

void EncodeStripedPng(const PngImage& image, const PngSettings& settings, unsigned threads, std::vector<uint8_t>& out,
                      std::size_t stripBytes) {
  const bool indexed = !image.palette.empty();
  const std::size_t pixelBytes = indexed ? 1 : 3;
  if (image.width <= 0 || image.height <= 0 || image.palette.size() > 256 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * pixelBytes) {
    throw HostError("a PNG cannot hold " + std::to_string(image.pixels.size()) + " bytes as " + std::to_string(image.width) +
                    " x " + std::to_string(image.height) + (indexed ? " indexed pixels" : " RGB pixels"));
  }
  if (settings.filter == PngSettings::Filter::adaptive) throw HostError("a striped PNG has one filter for every row");
  const std::size_t rowBytes = static_cast<std::size_t>(image.width) * pixelBytes;
  if (rowBytes >= 0x40000000) throw HostError("a striped PNG takes rows of less than 1 GiB");
  // Each strip's filtered bytes fit zlib's 32-bit counts.
  const std::size_t stripRows = std::clamp<std::size_t>(stripBytes / (rowBytes + 1), 1, 0x40000000 / (rowBytes + 1) + 1);
  std::vector<Strip> strips((static_cast<std::size_t>(image.height) + stripRows - 1) / stripRows);
  for (std::size_t i = 0; i < strips.size(); ++i) {
    strips[i].firstRow = static_cast<int>(i * stripRows);
    strips[i].rows = static_cast<int>(std::min(stripRows, static_cast<std::size_t>(image.height) - i * stripRows));
  }

  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i; (i = next.fetch_add(1)) < strips.size();) {
      try {
        DeflateStrip(image, settings, rowBytes, pixelBytes, i + 1 == strips.size(), strips[i]);
      } catch (const std::bad_alloc&) {
        strips[i].failed = true;  // said on the calling thread, with the others
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    const std::size_t helping = std::min<std::size_t>(std::max(threads, 1u), strips.size()) - 1;
    for (std::size_t i = 0; i < helping; ++i) {
      try {
        helpers.emplace_back(work);
      } catch (const std::system_error&) {
        break;  // no more threads to be had: those there are do the strips
      }
    }
    work();
  }
  if (std::any_of(strips.begin(), strips.end(), [](const Strip& strip) { return strip.failed; })) {
    throw HostError("zlib could not deflate a " + std::to_string(image.width) + " x " + std::to_string(image.height) + " picture");
  }

  static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.assign(signature, signature + 8);
  std::vector<uint8_t> header;
  AppendWord(header, static_cast<uint32_t>(image.width));
  AppendWord(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, static_cast<uint8_t>(indexed ? 3 : 2), 0, 0, 0});  // 8 bits, deflate, filtered rows, not interlaced
  AppendChunk(out, "IHDR", header);
  if (settings.markSrgb) AppendChunk(out, "sRGB", std::vector<uint8_t>{0});  // perceptual
  if (indexed) {
    std::vector<uint8_t> palette;
    for (const Rgb colour : image.palette) palette.insert(palette.end(), {colour.red, colour.green, colour.blue});
    AppendChunk(out, "PLTE", palette);
  }
  uLong sum = adler32(0, nullptr, 0);
  for (std::size_t i = 0; i < strips.size(); ++i) {
    Strip& strip = strips[i];
    const auto length = static_cast<z_off_t>((rowBytes + 1) * static_cast<std::size_t>(strip.rows));
    sum = adler32_combine(sum, strip.sum, length);
    // zlib's header (deflate, a 32 KiB window; the level's hint) before the first, the checksum after the last.
    if (i == 0) strip.deflated.insert(strip.deflated.begin(), {0x78, settings.level <= 1 ? uint8_t{0x01} : uint8_t{0x5e}});
    if (i + 1 == strips.size()) AppendWord(strip.deflated, static_cast<uint32_t>(sum));
    AppendChunk(out, "IDAT", strip.deflated);
  }
  AppendChunk(out, "IEND", {});
}

}  // namespace host
