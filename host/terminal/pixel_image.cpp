// The picture scaled for the pixel protocols, and where it sits in the terminal.
#include "host/terminal/pixel_image.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "host/terminal/brightest_point_reduction.h"

namespace host::terminal {

namespace {

// The scaler's centre sampling: output pixel i of `count` shows source pixel ⌊(i + ½) × size / count⌋.
int CentreSample(int i, int size, int count) {
  // The centre is worked out in whole numbers, so no rounding error can shift a pixel. With size
  // 320 and count 800, i = 0 to 5 gives 0, 0, 1, 1, 1, 2. For i below count the result stays below
  // size, and the 64-bit product cannot overflow.
  return static_cast<int>((int64_t{2} * i + 1) * size / (int64_t{2} * count));
}

int SquaredDistance(Rgb a, Rgb b) {
  const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

// An RGB picture back to indices: its own colours when it has at most 256, else the 256 most
// frequent and each other colour as the nearest of them.
void IndexColours(const RgbPicture& rgb, PixelImage& out) {
  // Red sits in the highest byte; the palette loop below unpacks the same layout.
  auto key = [](Rgb c) { return (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue; };
  std::unordered_map<uint32_t, std::size_t> counts;
  for (const Rgb pixel : rgb.pixels) ++counts[key(pixel)];
  std::vector<std::pair<std::size_t, uint32_t>> byCount;
  byCount.reserve(counts.size());
  for (const auto& [colour, count] : counts) byCount.emplace_back(count, colour);
  // Equal counts fall back to the smaller colour value. Otherwise the hash map's iteration order
  // would decide which colours are kept and which index each one gets.
  std::sort(byCount.begin(), byCount.end(), [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  const std::size_t kept = std::min<std::size_t>(byCount.size(), 256);
  out.palette.fill(Rgb{0, 0, 0});
  std::unordered_map<uint32_t, uint8_t> indexOf;
  for (std::size_t i = 0; i < kept; ++i) {
    const uint32_t c = byCount[i].second;
    out.palette[i] = Rgb{static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
    indexOf[c] = static_cast<uint8_t>(i);
  }
  out.indices.resize(rgb.pixels.size());
  for (std::size_t p = 0; p < rgb.pixels.size(); ++p) {
    const uint32_t c = key(rgb.pixels[p]);
    auto found = indexOf.find(c);
    // Only a picture of more than 256 colours gets here. The answer is stored in indexOf, so the
    // palette is searched once for each dropped colour, not for each of its pixels. On equal
    // distance the lower index wins.
    if (found == indexOf.end()) {
      std::size_t nearest = 0;
      for (std::size_t i = 1; i < kept; ++i) {
        if (SquaredDistance(rgb.pixels[p], out.palette[i]) < SquaredDistance(rgb.pixels[p], out.palette[nearest])) nearest = i;
      }
      found = indexOf.emplace(c, static_cast<uint8_t>(nearest)).first;
    }
    out.indices[p] = found->second;
  }
}

}  // namespace

uint8_t PixelImage::At(int x, int y) const {
  int stored = 0;
  // Adds up repeats until they pass x: with repeats 2, 3, 2 and x = 4 the sums are 2, then 5, so
  // stored column 1 is shown. x must be below width, or the walk leaves columnRepeat.
  for (int covered = columnRepeat[0]; covered <= x; covered += columnRepeat[static_cast<std::size_t>(stored)]) ++stored;
  return indices[static_cast<std::size_t>(rowSource[static_cast<std::size_t>(y)]) * static_cast<std::size_t>(storedWidth) +
                 static_cast<std::size_t>(stored)];
}

void DrawPixelImage(const IndexedPicture& picture, Scale scale, Size size, PixelImage& out) {
  out.width = std::max(size.width, 0);
  out.height = std::max(size.height, 0);
  out.rowSource.resize(static_cast<std::size_t>(out.height));
  // The result may keep a positive width and height here while storedWidth is 0, so a reader that
  // needs pixels has to test storedWidth as well.
  if (out.width == 0 || out.height == 0 || picture.width <= 0 || picture.height <= 0) {
    out.storedWidth = 0;
    out.indices.clear();
    out.columnRepeat.clear();
    return;
  }
  // One short axis is enough, since centre sampling would skip source pixels there and could lose
  // a lit point. The test comes before the choice of scale, so a reduced picture is treated alike
  // for all scales.
  const bool reduced = size.width < picture.width || size.height < picture.height;
  if (scale == Scale::nearest && !reduced) {
    out.storedWidth = picture.width;
    out.indices = picture.indices;
    out.palette = picture.palette;
    out.columnRepeat.assign(static_cast<std::size_t>(picture.width), 0);
    // Counting the shown columns that land on each stored one makes the repeats add up to
    // out.width: 320 columns shown as 800 get 2, 3, 2, 3 and so on. As nothing is reduced, every
    // column is shown at least once.
    for (int x = 0; x < out.width; ++x) ++out.columnRepeat[static_cast<std::size_t>(CentreSample(x, picture.width, out.width))];
    for (int y = 0; y < out.height; ++y) out.rowSource[static_cast<std::size_t>(y)] = CentreSample(y, picture.height, out.height);
    return;
  }
  out.storedWidth = out.width;
  out.columnRepeat.assign(static_cast<std::size_t>(out.width), 1);
  std::iota(out.rowSource.begin(), out.rowSource.end(), 0);
  if (reduced) {
    // The reduction writes indices of the same picture, so its palette still applies.
    out.palette = picture.palette;
    out.indices.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    ReduceToBrightest(picture, size, out.indices, static_cast<std::size_t>(out.width));
    return;
  }
  IndexColours(DrawRgbPicture(picture, scale, size), out);
}

void ExpandRows(const PixelImage& image, std::vector<uint8_t>& out) {
  const auto width = static_cast<std::size_t>(image.width);
  out.resize(width * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    uint8_t* row = out.data() + static_cast<std::size_t>(y) * width;
    // Copying the finished row above saves expanding the same stored row again.
    if (y > 0 && image.rowSource[static_cast<std::size_t>(y)] == image.rowSource[static_cast<std::size_t>(y) - 1]) {
      std::copy_n(row - width, width, row);
      continue;
    }
    const uint8_t* stored = image.indices.data() + static_cast<std::size_t>(image.rowSource[static_cast<std::size_t>(y)]) *
                                                       static_cast<std::size_t>(image.storedWidth);
    // fill_n returns the position after its run, so the next column continues there and the last
    // run ends at the row's end.
    for (int x = 0; x < image.storedWidth; ++x) row = std::fill_n(row, image.columnRepeat[static_cast<std::size_t>(x)], stored[x]);
  }
}

PixelPlacement PlacePicture(const PixelArea& area, int reservedRows, bool cellAligned) {
  PixelPlacement placement;
  // An unknown cell size leaves the placement empty and keeps zero out of the divisions below.
  if (area.cell.width <= 0 || area.cell.height <= 0) return placement;
  const Size usable{area.columns * area.cell.width, std::max(area.rows - reservedRows, 0) * area.cell.height};
  Rect fitted = FitPicture(usable, Size{graphicsWidth, graphicsHeight}, PixelAspect::Monitor);
  if (area.largestImage && (fitted.width > area.largestImage->width || fitted.height > area.largestImage->height)) {
    const Rect capped = FitPicture(*area.largestImage, Size{graphicsWidth, graphicsHeight}, PixelAspect::Monitor);
    // Only the capped size is used. The smaller picture is centred in the place of the larger: 800
    // wide capped to 640 moves x by 80.
    fitted.x += (fitted.width - capped.width) / 2;
    fitted.y += (fitted.height - capped.height) / 2;
    fitted.width = capped.width;
    fitted.height = capped.height;
  }
  if (fitted.width <= 0 || fitted.height <= 0) return placement;
  placement.size = Size{fitted.width, fitted.height};
  placement.column = fitted.x / area.cell.width;
  placement.row = fitted.y / area.cell.height;
  // When aligned, the offsets stay 0 and the divisions above have already rounded the corner up
  // and left, by less than a cell.
  if (!cellAligned) {
    placement.xOffset = fitted.x % area.cell.width;
    placement.yOffset = fitted.y % area.cell.height;
  }
  // Rounds the far edge up to a cell boundary, measured from the corner. Offset 3, length 100 and
  // cell 10 end at 103, rounded to 110, so 107 are covered.
  auto toCellEdge = [](int offset, int length, int cell) { return (offset + length + cell - 1) / cell * cell - offset; };
  placement.covered = Size{toCellEdge(placement.xOffset, fitted.width, area.cell.width),
                           toCellEdge(placement.yOffset, fitted.height, area.cell.height)};
  if (area.largestImage) {
    placement.covered.width = std::max(std::min(placement.covered.width, area.largestImage->width), fitted.width);
    placement.covered.height = std::max(std::min(placement.covered.height, area.largestImage->height), fitted.height);
  }
  return placement;
}

}  // namespace host::terminal
