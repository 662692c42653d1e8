// Colouring and scaling: one look-up a source pixel and row copies wherever the size allows.
#include "host/picture/scaler.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "host/host_error.h"

namespace host {

namespace {

std::string SizesText(const IndexedPicture& picture, Size size) {
  return std::to_string(picture.width) + " x " + std::to_string(picture.height) + " picture at " +
         std::to_string(size.width) + " x " + std::to_string(size.height);
}

int CentreSample(int destination, int sourceSize, int destinationSize) {
  return static_cast<int>((int64_t{2} * destination + 1) * sourceSize / (int64_t{2} * destinationSize));
}

template <typename Pixel>
void Store(std::byte* at, const Pixel& pixel) {
  std::memcpy(at, &pixel, sizeof pixel);
}

// One output row from one source row, each source pixel `Repeat` times: a whole factor.
template <typename Pixel, int Repeat>
void DrawRepeated(const uint8_t* source, int sourceWidth, const std::array<Pixel, 256>& colours, std::byte* row) {
  for (int x = 0; x < sourceWidth; ++x) {
    const Pixel pixel = colours[source[x]];
    for (int i = 0; i < Repeat; ++i) Store(row + (static_cast<std::size_t>(x) * Repeat + i) * sizeof(Pixel), pixel);
  }
}

template <typename Pixel>
void DrawRow(const uint8_t* source, int sourceWidth, const std::array<Pixel, 256>& colours, int width,
             std::span<const int> columns, std::byte* row) {
  if (columns.empty()) {  // a whole factor
    switch (width / sourceWidth) {
      case 1:
        DrawRepeated<Pixel, 1>(source, sourceWidth, colours, row);
        return;
      case 2:
        DrawRepeated<Pixel, 2>(source, sourceWidth, colours, row);
        return;
      case 5:  // 320 to the 1,600 of a screenshot
        DrawRepeated<Pixel, 5>(source, sourceWidth, colours, row);
        return;
      default:
        break;
    }
    const int factor = width / sourceWidth;
    for (int x = 0; x < sourceWidth; ++x) {
      const Pixel pixel = colours[source[x]];
      for (int i = 0; i < factor; ++i) Store(row + (static_cast<std::size_t>(x) * factor + i) * sizeof(Pixel), pixel);
    }
    return;
  }
  for (int x = 0; x < width; ++x) Store(row + static_cast<std::size_t>(x) * sizeof(Pixel), colours[source[columns[x]]]);
}

template <typename Pixel>
void ScaleNearest(const IndexedPicture& picture, const std::array<Pixel, 256>& colours, Size size, std::byte* out,
                  std::size_t pitchBytes) {
  // The source column of each output column, unless every source column is repeated alike.
  std::vector<int> columns;
  if (size.width % picture.width != 0) {
    columns.resize(static_cast<std::size_t>(size.width));
    for (int x = 0; x < size.width; ++x) columns[static_cast<std::size_t>(x)] = CentreSample(x, picture.width, size.width);
  }
  const std::size_t rowBytes = static_cast<std::size_t>(size.width) * sizeof(Pixel);
  int previousSourceRow = -1;
  const std::byte* previousRow = nullptr;
  for (int y = 0; y < size.height; ++y) {
    const int sourceRow = CentreSample(y, picture.height, size.height);
    std::byte* row = out + static_cast<std::size_t>(y) * pitchBytes;
    if (sourceRow == previousSourceRow) {
      std::memcpy(row, previousRow, rowBytes);
    } else {
      DrawRow(picture.indices.data() + static_cast<std::size_t>(sourceRow) * static_cast<std::size_t>(picture.width),
              picture.width, colours, size.width, columns, row);
    }
    previousSourceRow = sourceRow;
    previousRow = row;
  }
}

}  // namespace

template <typename Pixel>
void ScalePicture(const IndexedPicture& picture, const std::array<Pixel, 256>& colours, Filter filter, Size size,
                  std::span<std::byte> out, std::size_t pitchBytes) {
  if (picture.width <= 0 || picture.height <= 0 || size.width <= 0 || size.height <= 0 ||
      picture.indices.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    throw HostError("cannot draw a " + SizesText(picture, size));
  }
  const auto width = static_cast<std::size_t>(size.width), height = static_cast<std::size_t>(size.height);
  if (pitchBytes < width * sizeof(Pixel) || out.size() < (height - 1) * pitchBytes + width * sizeof(Pixel)) {
    throw HostError("the output is too small for a " + SizesText(picture, size));
  }
  switch (filter) {
    case Filter::nearest:
      ScaleNearest(picture, colours, size, out.data(), pitchBytes);
      return;
  }
  throw HostError("no such picture filter");
}

template void ScalePicture<Rgb>(const IndexedPicture&, const std::array<Rgb, 256>&, Filter, Size, std::span<std::byte>,
                                std::size_t);
template void ScalePicture<uint32_t>(const IndexedPicture&, const std::array<uint32_t, 256>&, Filter, Size,
                                     std::span<std::byte>, std::size_t);

void DrawRgbPicture(const IndexedPicture& picture, Filter filter, Size size, RgbPicture& out) {
  static_assert(sizeof(Rgb) == 3, "an RGB picture is packed RGB bytes");
  out.width = size.width;
  out.height = size.height;
  out.pixels.resize(static_cast<std::size_t>(std::max(size.width, 0)) * static_cast<std::size_t>(std::max(size.height, 0)));
  ScalePicture(picture, picture.palette, filter, size, std::as_writable_bytes(std::span(out.pixels)),
               static_cast<std::size_t>(std::max(size.width, 0)) * sizeof(Rgb));
}

RgbPicture DrawRgbPicture(const IndexedPicture& picture, Filter filter, Size size) {
  RgbPicture out;
  DrawRgbPicture(picture, filter, size, out);
  return out;
}

}  // namespace host
