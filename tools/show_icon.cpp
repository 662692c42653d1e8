// The program's icon, made at build time from a frame of the show: the helix cylinder whole, a
// moment before the white flash, cut to a square around it and drawn for each size a desktop asks
// for. Usage: show_icon OUTPUT_FOLDER; writes OUTPUT_FOLDER/NxN/apps/tarvolink.png.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/picture/indexed_picture.h"
#include "host/png/png_encoder.h"
#include "machine/front_end.h"
#include "machine/machine.h"
#include "show/show.h"
#include "show/show_facts.h"

namespace {

// 29 screen writes before the flash the helix is at its largest while still whole on the screen
// (130 × 176 graphics pixels at noon); later it grows past the top and bottom edges.
constexpr std::size_t iconFrame = show::screenWrites - 29;
constexpr platform::TimeOfDay iconSeed{12, 0, 0, 0};
constexpr std::array iconSizes{256, 128, 64, 48, 32, 16};
// From this size down single points would blur into grey: the icon shows how densely each of its
// pixels is lit instead, so that the helix's strands read as lines.
constexpr int largestDrawnByCoverage = 48;
constexpr double pixelHeight = 1.2;  // a graphics pixel on the 4:3 monitor, in pixel widths
constexpr double margin = 0.04;      // of the square, on each side of the helix

// The picture of one screen write, counted from 1.
class FrameGrab final : public machine::FrontEnd {
 public:
  explicit FrameGrab(std::size_t wanted) : wanted_(wanted) {}
  void ScreenWritten(const machine::Vga& vga, machine::Tick) override {
    if (++written_ == wanted_) picture_ = host::TakePicture(vga, false);
  }
  const std::optional<host::IndexedPicture>& Picture() const { return picture_; }

 private:
  std::size_t wanted_;
  std::size_t written_ = 0;
  std::optional<host::IndexedPicture> picture_;
};

// The frame as lightness from 0 to 1, a graphics pixel each: the points' grey depth shading
// stretched to the top of the range, so that the nearest point is white and the farthest still
// bright.
struct Lightness {
  int width = 0, height = 0;
  std::vector<double> levels;  // width × height, rows from the top

  double At(int column, int row) const { return levels[static_cast<std::size_t>(row * width + column)]; }
};

Lightness Brightened(const host::IndexedPicture& frame) {
  constexpr double farthest = 0.72;  // what the darkest lit point becomes
  std::vector<int> sums(frame.indices.size());
  std::transform(frame.indices.begin(), frame.indices.end(), sums.begin(), [&frame](uint8_t index) {
    const host::Rgb& colour = frame.palette[index];
    return colour.red + colour.green + colour.blue;
  });
  int darkest = 3 * 255, brightest = 0;
  for (const int sum : sums) {
    if (sum == 0) continue;
    darkest = std::min(darkest, sum);
    brightest = std::max(brightest, sum);
  }
  if (brightest == 0) throw host::HostError("frame " + std::to_string(iconFrame) + " is black");
  Lightness lightness{frame.width, frame.height, std::vector<double>(sums.size())};
  for (std::size_t i = 0; i < sums.size(); ++i) {
    if (sums[i] == 0) continue;
    const double depth = brightest == darkest ? 1.0 : static_cast<double>(sums[i] - darkest) / (brightest - darkest);
    lightness.levels[i] = farthest + (1.0 - farthest) * depth;
  }
  return lightness;
}

// The square the icon shows, in graphics pixels: columns from `left`, rows from `top`, `side`
// pixel widths across (so side / pixelHeight rows down).
struct Square {
  double left = 0, top = 0, side = 0;
};

// The smallest square of the monitor's shape around every lit pixel, with a margin.
Square AroundTheLitPixels(const Lightness& lightness) {
  int first = lightness.width, last = -1, top = lightness.height, bottom = -1;
  for (int row = 0; row < lightness.height; ++row) {
    for (int column = 0; column < lightness.width; ++column) {
      if (lightness.At(column, row) == 0) continue;
      first = std::min(first, column);
      last = std::max(last, column);
      top = std::min(top, row);
      bottom = std::max(bottom, row);
    }
  }
  const double width = last + 1 - first, height = (bottom + 1 - top) * pixelHeight;
  const double side = std::max(width, height) / (1 - 2 * margin);
  const double centreX = (first + last + 1) / 2.0, centreRow = (top + bottom + 1) / 2.0;
  return Square{centreX - side / 2, centreRow - side / pixelHeight / 2, side};
}

// What one icon pixel covers of the frame: the brightest graphics pixel it touches, and the share
// of its area that is lit (each lit pixel counted by its lightness and the part of it covered).
struct Covered {
  double brightest = 0;
  double coverage = 0;
};

Covered Cover(const Lightness& lightness, double left, double top, double right, double bottom) {
  Covered covered;
  double area = 0;
  for (int row = static_cast<int>(std::floor(top)); row < bottom; ++row) {
    const double rowPart = std::min<double>(bottom, row + 1) - std::max<double>(top, row);
    for (int column = static_cast<int>(std::floor(left)); column < right; ++column) {
      const double part = rowPart * (std::min<double>(right, column + 1) - std::max<double>(left, column));
      if (part <= 0) continue;
      area += part;
      if (row < 0 || row >= lightness.height || column < 0 || column >= lightness.width) continue;
      const double level = lightness.At(column, row);
      covered.brightest = std::max(covered.brightest, level);
      covered.coverage += level * part;
    }
  }
  if (area > 0) covered.coverage /= area;
  return covered;
}

// Each icon pixel's lightness at `size` × `size`. Large sizes keep the points crisp: the pixel
// under each icon pixel's centre where the icon is larger than the frame, else the brightest one
// it covers. Small sizes show coverage, scaled so that the strands' well-lit pixels reach white
// and lifted so that a thin strand still shows.
std::vector<double> IconLevels(const Lightness& lightness, const Square& square, int size) {
  const double across = square.side / size, down = across / pixelHeight;  // an icon pixel, in graphics pixels
  std::vector<Covered> cells;
  cells.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double left = square.left + x * across, top = square.top + y * down;
      cells.push_back(Cover(lightness, left, top, left + across, top + down));
    }
  }
  std::vector<double> levels(cells.size());
  if (size > largestDrawnByCoverage) {
    std::transform(cells.begin(), cells.end(), levels.begin(), [](const Covered& cell) { return cell.brightest; });
    return levels;
  }
  // Full scale at the coverage that a quarter of the lit icon pixels reach: the strands, not the
  // few pixels where the strands cross.
  std::vector<double> lit;
  for (const Covered& cell : cells) {
    if (cell.coverage > 0) lit.push_back(cell.coverage);
  }
  if (lit.empty()) throw host::HostError("nothing of the helix is lit at " + std::to_string(size));
  const auto quarterFromTop = lit.begin() + static_cast<std::ptrdiff_t>(lit.size() * 3 / 4);
  std::nth_element(lit.begin(), quarterFromTop, lit.end());
  const double fullScale = *quarterFromTop;
  constexpr double lift = 0.5;  // a gamma below 1: faint coverage shows, full coverage stays white
  std::transform(cells.begin(), cells.end(), levels.begin(), [fullScale](const Covered& cell) {
    return std::pow(std::min(1.0, cell.coverage / fullScale), lift);
  });
  return levels;
}

std::vector<uint8_t> IconPixels(const std::vector<double>& levels) {
  std::vector<uint8_t> rgb;
  rgb.reserve(levels.size() * 3);
  for (const double level : levels) {
    const auto grey = static_cast<uint8_t>(std::lround(std::clamp(level, 0.0, 1.0) * 255));
    rgb.insert(rgb.end(), {grey, grey, grey});
  }
  return rgb;
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) throw host::HostError(path.string() + ": cannot write the icon");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: show_icon OUTPUT_FOLDER\n");
    return 2;
  }
  try {
    FrameGrab grab(iconFrame);
    machine::Machine pc(machine::Settings{.fixedTime = iconSeed, .frameTicks = 0}, {&grab});
    pc.Run(ProgramEntry);
    if (!grab.Picture() || grab.Picture()->width != host::graphicsWidth) {
      throw host::HostError("the show wrote no graphics frame " + std::to_string(iconFrame));
    }
    const Lightness lightness = Brightened(*grab.Picture());
    const Square square = AroundTheLitPixels(lightness);
    for (const int size : iconSizes) {
      const std::vector<uint8_t> pixels = IconPixels(IconLevels(lightness, square, size));
      const std::string folder = std::to_string(size) + "x" + std::to_string(size);
      WriteFile(std::filesystem::path(argv[1]) / folder / "apps" / "tarvolink.png",
                host::EncodePng(host::PngImage{size, size, pixels, {}}, host::compactPng));
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "show_icon: %s\n", error.what());
    return 1;
  }
  return 0;
}
