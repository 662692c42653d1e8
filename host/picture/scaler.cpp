// Colouring and scaling: one look-up a source pixel and row copies wherever the size allows.
#include "host/picture/scaler.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

#include "host/host_error.h"
#include "host/picture/crt_scale.h"
#include "host/picture/sharp_scale.h"

namespace host {

// A line of sharp's rows: the source row it shows alone, or the two it blends (`first` and the one
// below) and their weights.
struct SharpLine {
  int alone = -1;
  int first = 0;
  uint16_t upperWeight = 0, lowerWeight = 0;
};

// Sharp's rows for a picture's height at an output's height: the axis, and a line for every
// output row where each blends at most two source rows.
struct SharpRowPlan {
  SharpAxis axis;
  std::vector<SharpLine> everyRow;
};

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
    for (int i = 0; i < Repeat; ++i) {
      Store(row + (static_cast<std::size_t>(x) * Repeat + static_cast<std::size_t>(i)) * sizeof(Pixel), pixel);
    }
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
      for (int i = 0; i < factor; ++i) {
        Store(row + (static_cast<std::size_t>(x) * static_cast<std::size_t>(factor) + static_cast<std::size_t>(i)) * sizeof(Pixel),
              pixel);
      }
    }
    return;
  }
  for (int x = 0; x < width; ++x) {
    Store(row + static_cast<std::size_t>(x) * sizeof(Pixel), colours[source[columns[static_cast<std::size_t>(x)]]]);
  }
}

template <typename Pixel>
void DrawNearest(const IndexedPicture& picture, const std::array<Pixel, 256>& colours, Size size, std::byte* out,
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

void CheckPicture(const IndexedPicture& picture, Size size) {
  if (picture.width <= 0 || picture.height <= 0 || size.width <= 0 || size.height <= 0 ||
      picture.indices.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height)) {
    throw HostError("cannot draw a " + SizesText(picture, size));
  }
}

void CheckSizes(const IndexedPicture& picture, Size size, std::size_t outBytes, std::size_t pitchBytes,
                std::size_t pixelBytes) {
  CheckPicture(picture, size);
  const auto width = static_cast<std::size_t>(size.width), height = static_cast<std::size_t>(size.height);
  if (pitchBytes < width * pixelBytes || outBytes < (height - 1) * pitchBytes + width * pixelBytes) {
    throw HostError("the output is too small for a " + SizesText(picture, size));
  }
}

inline uint32_t WordOf(Rgb colour) {
  return uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
}

// The picture's own colours in an output's pixel format.
template <typename Pixel>
std::array<Pixel, 256> ColoursOf(const RgbPalette& palette) {
  if constexpr (std::is_same_v<Pixel, Rgb>) {
    return palette;
  } else {
    std::array<Pixel, 256> colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = WordOf(palette[i]);
    return colours;
  }
}

// An RGB picture's rows into another pixel format's rows.
template <typename Pixel>
void StoreRows(const RgbPicture& from, std::byte* out, std::size_t pitchBytes) {
  const auto width = static_cast<std::size_t>(from.width);
  for (int y = 0; y < from.height; ++y) {
    const Rgb* row = from.pixels.data() + static_cast<std::size_t>(y) * width;
    std::byte* to = out + static_cast<std::size_t>(y) * pitchBytes;
    if constexpr (std::is_same_v<Pixel, Rgb>) {
      std::memcpy(to, row, width * sizeof(Rgb));
    } else {
      for (std::size_t x = 0; x < width; ++x) Store(to + x * sizeof(uint32_t), WordOf(row[x]));
    }
  }
}

// Sharp scaling where every column is a whole factor (the window's 1280 of 320 and 640, a 4K
// picture's 2880), from the indices: each output row is a source row, often the one above it
// again, or two rows blended, and each pixel of it is repeated. The same picture as SharpScaler's
// to the last bit (its weights, the same rounding), without its passes over the whole output.
bool SharpDrawsFromIndices(const IndexedPicture& picture, Size size, const SharpAxis& rows) {
  return size.width % picture.width == 0 && rows.taps <= 2;
}

inline uint8_t Blend(uint32_t upper, uint32_t lower, uint32_t upperWeight, uint32_t lowerWeight) {
  return static_cast<uint8_t>((upperWeight * upper + lowerWeight * lower + 128) >> 8);
}

// Blend on all three channels of 0x00RRGGBB words at once: red and blue in one word's two 16-bit
// lanes, green in another. The weights sum to 256, so no lane carries into the next, and each
// channel rounds as Blend does.
inline uint32_t BlendWords(uint32_t upper, uint32_t lower, uint32_t upperWeight, uint32_t lowerWeight) {
  const uint32_t redBlue = (upperWeight * (upper & 0xFF00FFu) + lowerWeight * (lower & 0xFF00FFu) + 0x800080u) >> 8;
  const uint32_t green = (upperWeight * (upper & 0xFF00u) + lowerWeight * (lower & 0xFF00u) + 0x8000u) >> 8;
  return (redBlue & 0xFF00FFu) | (green & 0xFF00u);
}

// Two source rows blended into a row of words. Where the two rows hold the same indices (most of
// a picture on black) the blend is the colour itself: eight pixels at a time are only looked up.
void BlendRowWords(const uint8_t* upper, const uint8_t* lower, int width, const std::array<uint32_t, 256>& colours,
                   uint32_t upperWeight, uint32_t lowerWeight, uint32_t* words) {
  constexpr int run = 8;
  int x = 0;
  for (; x + run <= width; x += run) {
    uint64_t upperRun = 0, lowerRun = 0;
    std::memcpy(&upperRun, upper + x, run);
    std::memcpy(&lowerRun, lower + x, run);
    if (upperRun == lowerRun) {
      for (int i = x; i < x + run; ++i) words[i] = colours[upper[i]];
    } else {
      for (int i = x; i < x + run; ++i) words[i] = BlendWords(colours[upper[i]], colours[lower[i]], upperWeight, lowerWeight);
    }
  }
  for (; x < width; ++x) words[x] = BlendWords(colours[upper[x]], colours[lower[x]], upperWeight, lowerWeight);
}

// Two rows of 0x00RRGGBB words blended as BlendWords blends them, two words a step: red and blue
// in one 64-bit word's 16-bit lanes, green (and the empty top byte) in another. Where both rows
// hold the same two words the blend is those words.
void BlendWordRows(const uint32_t* upper, const uint32_t* lower, int width, uint32_t upperWeight, uint32_t lowerWeight,
                   uint32_t* words) {
  constexpr uint64_t lanes = 0x00FF00FF00FF00FFu, half = 0x0080008000800080u;
  int x = 0;
  for (; x + 2 <= width; x += 2) {
    uint64_t a = 0, b = 0;
    std::memcpy(&a, upper + x, sizeof a);
    std::memcpy(&b, lower + x, sizeof b);
    if (a != b) {
      const uint64_t redBlue = ((upperWeight * (a & lanes) + lowerWeight * (b & lanes) + half) >> 8) & lanes;
      const uint64_t green = ((upperWeight * ((a >> 8) & lanes) + lowerWeight * ((b >> 8) & lanes) + half) >> 8) & lanes;
      a = redBlue | green << 8;
    }
    std::memcpy(words + x, &a, sizeof a);
  }
  if (x < width) words[x] = BlendWords(upper[x], lower[x], upperWeight, lowerWeight);
}

// The source row output row `y` shows alone, or -1 where it blends two.
int AloneRow(const SharpAxis& rows, int y) {
  const uint16_t* weight = rows.weight.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rows.taps);
  const auto whole = std::find(weight, weight + rows.taps, SharpAxis::one);
  return whole == weight + rows.taps ? -1 : rows.first[static_cast<std::size_t>(y)] + static_cast<int>(whole - weight);
}

// Sharp down the rows of words at the picture's own width (the window's texture, which the window
// stretches across by a whole factor), one line each of `lines`. A row shown alone is looked up
// once and then copied; a blended row is made from the lines above and below it, as words already
// looked up and still in the cache, once the one below is drawn, and from the indices only where a
// row has no line of its own beside it.
void DrawSharpWordRows(const IndexedPicture& picture, const std::array<uint32_t, 256>& colours,
                       std::span<const SharpLine> lines, std::byte* out, std::size_t pitchBytes) {
  const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * sizeof(uint32_t);
  const auto line = [&](std::size_t y) { return reinterpret_cast<uint32_t*>(out + y * pitchBytes); };
  const auto sourceRow = [&](int row) {
    return picture.indices.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width);
  };
  const auto drawAlone = [&](int row, std::size_t y) {
    DrawRow(sourceRow(row), picture.width, colours, picture.width, {}, reinterpret_cast<std::byte*>(line(y)));
  };
  int aboveAlone = -1;                   // the source row the line above shows alone
  std::size_t drawnAhead = lines.size();  // a line drawn early, for the blend above it
  for (std::size_t y = 0; y < lines.size(); ++y) {
    const SharpLine& shown = lines[y];
    if (shown.alone >= 0) {
      if (y != drawnAhead) {
        if (shown.alone == aboveAlone) {
          std::memcpy(line(y), line(y - 1), rowBytes);
        } else {
          drawAlone(shown.alone, y);
        }
      }
      aboveAlone = shown.alone;
      continue;
    }
    const bool belowAlone = y + 1 < lines.size() && lines[y + 1].alone == shown.first + 1;
    if (aboveAlone == shown.first && belowAlone) {
      drawAlone(shown.first + 1, y + 1);
      drawnAhead = y + 1;
      BlendWordRows(line(y - 1), line(y + 1), picture.width, shown.upperWeight, shown.lowerWeight, line(y));
    } else {
      BlendRowWords(sourceRow(shown.first), sourceRow(shown.first + 1), picture.width, colours, shown.upperWeight,
                    shown.lowerWeight, line(y));
    }
    aboveAlone = -1;
  }
}

template <typename Pixel>
Pixel PixelOf(Rgb colour) {
  if constexpr (std::is_same_v<Pixel, Rgb>) {
    return colour;
  } else {
    return uint32_t{colour.red} << 16 | uint32_t{colour.green} << 8 | colour.blue;
  }
}

template <typename Pixel>
void DrawSharpFromIndices(const IndexedPicture& picture, const std::array<Pixel, 256>& colours, const SharpRowPlan& plan,
                          Size size, std::byte* out, std::size_t pitchBytes) {
  const int factor = size.width / picture.width;
  if constexpr (std::is_same_v<Pixel, uint32_t>) {
    if (factor == 1) {
      DrawSharpWordRows(picture, colours, plan.everyRow, out, pitchBytes);
      return;
    }
  }
  const std::size_t rowBytes = static_cast<std::size_t>(size.width) * sizeof(Pixel);
  const auto sourceRow = [&](int row) {
    return picture.indices.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(picture.width);
  };
  int copiedRow = -1;  // the source row the output row above shows alone
  for (int y = 0; y < size.height; ++y) {
    std::byte* line = out + static_cast<std::size_t>(y) * pitchBytes;
    const SharpLine& shown = plan.everyRow[static_cast<std::size_t>(y)];
    if (shown.alone >= 0) {
      if (shown.alone == copiedRow) {
        std::memcpy(line, line - pitchBytes, rowBytes);
        continue;
      }
      DrawRow(sourceRow(shown.alone), picture.width, colours, size.width, {}, line);
      copiedRow = shown.alone;
      continue;
    }
    copiedRow = -1;
    const uint8_t* upper = sourceRow(shown.first);
    const uint8_t* lower = sourceRow(shown.first + 1);
    const uint32_t upperWeight = shown.upperWeight, lowerWeight = shown.lowerWeight;
    for (int x = 0; x < picture.width; ++x) {
      const Rgb a = picture.palette[upper[x]], b = picture.palette[lower[x]];
      const Pixel pixel = PixelOf<Pixel>(Rgb{Blend(a.red, b.red, upperWeight, lowerWeight),
                                             Blend(a.green, b.green, upperWeight, lowerWeight),
                                             Blend(a.blue, b.blue, upperWeight, lowerWeight)});
      std::byte* at = line + static_cast<std::size_t>(x) * static_cast<std::size_t>(factor) * sizeof(Pixel);
      for (int i = 0; i < factor; ++i) Store(at + static_cast<std::size_t>(i) * sizeof(Pixel), pixel);
    }
  }
}

}  // namespace

ScanLines ScanLinesOf(const IndexedPicture& picture) {
  return picture.height <= graphicsHeight ? ScanLines::doubled : ScanLines::single;
}


PictureScaler::PictureScaler(Scale scale) : scale_(scale) {
  if (scale == Scale::sharp) sharp_ = std::make_unique<SharpScaler>(), sharpRows_ = std::make_unique<SharpRowPlan>();
  if (scale == Scale::crt) crt_ = std::make_unique<CrtScaler>();
}

void PictureScaler::OwnColours(const IndexedPicture& picture) {
  ownSize_.width = picture.width;
  ownSize_.height = picture.height;
  ownSize_.pixels.resize(picture.indices.size());
  for (std::size_t i = 0; i < picture.indices.size(); ++i) ownSize_.pixels[i] = picture.palette[picture.indices[i]];
}

bool PictureScaler::SharpRowsFit(const IndexedPicture& picture, Size size) {
  SharpRowPlan& plan = *sharpRows_;
  if (plan.axis.sourceSize != picture.height || plan.axis.outputSize != size.height) {
    plan.axis = SharpAxis::Between(picture.height, size.height);
    plan.everyRow.clear();
    if (plan.axis.taps <= 2) {
      for (int y = 0; y < size.height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(plan.axis.taps);
        plan.everyRow.push_back(SharpLine{AloneRow(plan.axis, y), plan.axis.first[static_cast<std::size_t>(y)],
                                          plan.axis.weight[at],
                                          plan.axis.taps == 2 ? plan.axis.weight[at + 1] : uint16_t{0}});
      }
    }
  }
  return SharpDrawsFromIndices(picture, size, plan.axis);
}

PictureScaler::~PictureScaler() = default;
PictureScaler::PictureScaler(PictureScaler&&) noexcept = default;
PictureScaler& PictureScaler::operator=(PictureScaler&&) noexcept = default;

void PictureScaler::Draw(const IndexedPicture& picture, Size size, RgbPicture& out) {
  static_assert(sizeof(Rgb) == 3, "an RGB picture is packed RGB bytes");
  if (scale_ == Scale::nearest || DrawsAsNearest(scale_, Size{picture.width, picture.height}, size)) {
    out.width = size.width;
    out.height = size.height;
    out.pixels.resize(static_cast<std::size_t>(std::max(size.width, 0)) * static_cast<std::size_t>(std::max(size.height, 0)));
    ScaleNearest(picture, picture.palette, size, std::as_writable_bytes(std::span(out.pixels)),
                 static_cast<std::size_t>(std::max(size.width, 0)) * sizeof(Rgb));
    return;
  }
  CheckPicture(picture, size);
  if (scale_ == Scale::sharp && SharpRowsFit(picture, size)) {
    out.width = size.width;
    out.height = size.height;
    out.pixels.resize(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height));
    DrawSharpFromIndices(picture, picture.palette, *sharpRows_, size, reinterpret_cast<std::byte*>(out.pixels.data()),
                         static_cast<std::size_t>(size.width) * sizeof(Rgb));
    return;
  }
  OwnColours(picture);
  switch (scale_) {
    case Scale::sharp:
      sharp_->Scale(ownSize_, size.width, size.height, out);
      return;
    case Scale::crt:
      crt_->Scale(ownSize_, ScanLinesOf(picture), size.width, size.height, out);
      return;
    case Scale::nearest:
      break;
  }
  throw HostError("no such picture scale");
}

template <typename Pixel>
void PictureScaler::Draw(const IndexedPicture& picture, Size size, std::span<std::byte> out, std::size_t pitchBytes) {
  CheckSizes(picture, size, out.size(), pitchBytes, sizeof(Pixel));
  if (scale_ == Scale::nearest || DrawsAsNearest(scale_, Size{picture.width, picture.height}, size)) {
    DrawNearest(picture, ColoursOf<Pixel>(picture.palette), size, out.data(), pitchBytes);
    return;
  }
  if (scale_ == Scale::sharp && SharpRowsFit(picture, size)) {
    DrawSharpFromIndices(picture, ColoursOf<Pixel>(picture.palette), *sharpRows_, size, out.data(), pitchBytes);
    return;
  }
  if constexpr (std::is_same_v<Pixel, uint32_t>) {
    if (scale_ == Scale::crt) {
      OwnColours(picture);
      crt_->ScaleToWords(ownSize_, ScanLinesOf(picture), size.width, size.height, out, pitchBytes);
      return;
    }
  }
  Draw(picture, size, scaled_);
  StoreRows<Pixel>(scaled_, out.data(), pitchBytes);
}

template void PictureScaler::Draw<Rgb>(const IndexedPicture&, Size, std::span<std::byte>, std::size_t);
template void PictureScaler::Draw<uint32_t>(const IndexedPicture&, Size, std::span<std::byte>, std::size_t);

template <typename Pixel>
void ScaleNearest(const IndexedPicture& picture, const std::array<Pixel, 256>& colours, Size size,
                  std::span<std::byte> out, std::size_t pitchBytes) {
  CheckSizes(picture, size, out.size(), pitchBytes, sizeof(Pixel));
  DrawNearest(picture, colours, size, out.data(), pitchBytes);
}

template void ScaleNearest<Rgb>(const IndexedPicture&, const std::array<Rgb, 256>&, Size, std::span<std::byte>,
                                std::size_t);
template void ScaleNearest<uint32_t>(const IndexedPicture&, const std::array<uint32_t, 256>&, Size,
                                     std::span<std::byte>, std::size_t);
template void ScaleNearest<uint8_t>(const IndexedPicture&, const std::array<uint8_t, 256>&, Size,
                                    std::span<std::byte>, std::size_t);

void DrawRgbPicture(const IndexedPicture& picture, Scale scale, Size size, RgbPicture& out) {
  PictureScaler(scale).Draw(picture, size, out);
}

RgbPicture DrawRgbPicture(const IndexedPicture& picture, Scale scale, Size size) {
  RgbPicture out;
  DrawRgbPicture(picture, scale, size, out);
  return out;
}

RgbPicture DrawRgbPictureOnBlack(const IndexedPicture& picture, Scale scale, Size size) {
  const Rect place = FitPicture(size, Size{picture.width, picture.height}, PixelAspect::Monitor);
  // An empty size gives an empty place, which the scaler refuses.
  if (place == Rect{0, 0, size.width, size.height} || place.width == 0) return DrawRgbPicture(picture, scale, size);
  const RgbPicture drawn = DrawRgbPicture(picture, scale, Size{place.width, place.height});
  RgbPicture out{size.width, size.height,
                 std::vector<Rgb>(static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height))};
  for (int y = 0; y < place.height; ++y) {
    const auto from = drawn.pixels.begin() + static_cast<std::ptrdiff_t>(y) * place.width;
    std::copy(from, from + place.width,
              out.pixels.begin() + static_cast<std::ptrdiff_t>(place.y + y) * size.width + place.x);
  }
  return out;
}

}  // namespace host
