// The CRT look: light-linear separable passes over the picture, with every weight and table worked
// out once per size and rounded to exact binary fractions, so that a frame comes out the same on
// every x86-64 whatever its maths library does in the last place.
#include "host/picture/crt_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <numbers>
#include <span>
#include <string>

#include "host/host_error.h"
#include "host/picture/crt_passes.h"

namespace host {

namespace {

// The look, in the monitor's own units: a graphics pixel is 1/320 of the picture's width.
constexpr double beamSpread = 0.22;     // the spot's standard deviation across, in graphics pixels
constexpr double glowSpread = 1.5;      // the glow's, in graphics pixels (graphics rows are 1.2 as tall)
constexpr float glowStrength = 0.4f;    // the share of the surrounding light a darker pixel takes on
constexpr double lineDepth = 0.5;       // how far a dim scan line's centre rises and its gap falls
constexpr double maskStrength = 0.3;    // the grille's shading of the other two channels
constexpr int scanLineCount = 400;      // the tube's lines in both modes
constexpr int subsamples = 16;          // points an output pixel's footprint is sampled at

constexpr double Clamp01(double x) { return std::clamp(x, 0.0, 1.0); }

// Rounds to a whole number of 2^-bits: the same float whatever the last bit of libm's answer.
double Exact(double x, int bits) { return std::nearbyint(std::ldexp(x, bits)) / std::ldexp(1.0, bits); }

// The standard normal distribution function.
double NormalBelow(double z) { return 0.5 * std::erfc(-z / std::numbers::sqrt2); }

// Each output pixel's weights over the source pixels, from `weigh(o, dense)` adding them into a
// zeroed vector of one entry a source pixel; rounded to 65536ths that sum to exactly one.
template <typename Weigh>
void MakeTaps(int sourceSize, int outputSize, Weigh weigh, std::vector<int>& firstOut, int& tapsOut,
              std::vector<float>& weightOut) {
  std::vector<double> dense(static_cast<std::size_t>(sourceSize));
  std::vector<int> start(static_cast<std::size_t>(outputSize));
  std::vector<std::vector<uint32_t>> share(static_cast<std::size_t>(outputSize));
  int taps = 1;
  for (int o = 0; o < outputSize; ++o) {
    std::fill(dense.begin(), dense.end(), 0.0);
    weigh(o, dense);
    double total = 0;
    for (double w : dense) total += w;
    int lo = 0, hi = sourceSize - 1;
    while (lo < hi && dense[static_cast<std::size_t>(lo)] < 1e-7 * total) ++lo;
    while (hi > lo && dense[static_cast<std::size_t>(hi)] < 1e-7 * total) --hi;
    double running = 0;
    uint32_t given = 0;
    for (int s = lo; s <= hi; ++s) {
      running += dense[static_cast<std::size_t>(s)];
      const auto upTo = static_cast<uint32_t>(std::nearbyint(running / total * 65536.0));
      share[static_cast<std::size_t>(o)].push_back(upTo - given);
      given = upTo;
    }
    // Taps that rounded to nothing add nothing: leaving them out changes no sum.
    auto& shares = share[static_cast<std::size_t>(o)];
    const auto nonzero = [](uint32_t w) { return w != 0; };
    const auto firstShare = std::find_if(shares.begin(), shares.end(), nonzero) - shares.begin();
    shares.erase(shares.begin(), shares.begin() + firstShare);
    while (shares.size() > 1 && shares.back() == 0) shares.pop_back();
    lo += static_cast<int>(firstShare);
    start[static_cast<std::size_t>(o)] = lo;
    taps = std::max(taps, static_cast<int>(shares.size()));
  }
  tapsOut = taps;
  firstOut.resize(static_cast<std::size_t>(outputSize));
  weightOut.assign(static_cast<std::size_t>(outputSize) * static_cast<std::size_t>(taps), 0.0f);
  for (int o = 0; o < outputSize; ++o) {
    // Padding taps stay inside the picture: near the far edge the window starts earlier.
    const int first = std::min(start[static_cast<std::size_t>(o)], sourceSize - taps);
    firstOut[static_cast<std::size_t>(o)] = first;
    const auto& weights = share[static_cast<std::size_t>(o)];
    for (std::size_t i = 0; i < weights.size(); ++i) {
      const auto tap = static_cast<std::size_t>(start[static_cast<std::size_t>(o)] - first) + i;
      weightOut[static_cast<std::size_t>(o) * static_cast<std::size_t>(taps) + tap] =
          static_cast<float>(weights[i]) / 65536.0f;
    }
  }
}

// A normalised one-sided Gaussian kernel of standard deviation `spread` pixels (centre first).
std::vector<float> GlowKernel(double spread) {
  const int radius = std::max(1, static_cast<int>(std::ceil(3 * spread)));
  std::vector<double> side(static_cast<std::size_t>(radius) + 1);
  double total = 0;
  for (int i = 0; i <= radius; ++i) {
    side[static_cast<std::size_t>(i)] = std::exp(-0.5 * i * i / (spread * spread));
    total += (i == 0 ? 1 : 2) * side[static_cast<std::size_t>(i)];
  }
  std::vector<float> kernel(side.size());
  double rest = 1;
  for (int i = radius; i >= 1; --i) {
    const double w = Exact(side[static_cast<std::size_t>(i)] / total, 20);
    kernel[static_cast<std::size_t>(i)] = static_cast<float>(w);
    rest -= 2 * w;
  }
  kernel[0] = static_cast<float>(rest);  // exact: the others are whole 2^-20ths
  return kernel;
}

}  // namespace

CrtScaler::CrtScaler() = default;

void CrtScaler::Prepare(int sourceWidth, int sourceHeight, ScanLines lines, int width, int height) {
  PrepareTables(sourceWidth, sourceHeight, lines, width, height);
  PrepareWorkingRows(sourceWidth, sourceHeight, width);
}

void CrtScaler::PrepareTables(int sourceWidth, int sourceHeight, ScanLines lines, int width, int height) {
  sourceWidth_ = sourceWidth;
  sourceHeight_ = sourceHeight;
  width_ = width;
  height_ = height;
  lines_ = lines;
  workingRowsReady_ = false;
  PrepareColumns(sourceWidth, width);
  PrepareRows(sourceHeight, lines, height);
  PrepareScanLineGaps(height);
  PrepareGrille(width);
  const double perColumn = sourceWidth / 320.0;  // source pixels a graphics pixel wide
  const double perRow = sourceHeight / 200.0;    // source rows a graphics row high
  glowAcross_ = GlowKernel(glowSpread * perColumn);
  glowDown_ = GlowKernel(glowSpread / 1.2 * perRow);
}

CrtTables CrtScaler::Tables(int sourceWidth, int sourceHeight, ScanLines lines, int width, int height) {
  if (sourceWidth < 1 || sourceHeight < 1 || width < 1 || height < 1) {
    throw HostError("CRT scaling from " + std::to_string(sourceWidth) + " × " + std::to_string(sourceHeight) + " to " +
                    std::to_string(width) + " × " + std::to_string(height) + ": every size must be at least 1");
  }
  if (sourceWidth != sourceWidth_ || sourceHeight != sourceHeight_ || width != width_ || height != height_ ||
      lines != lines_) {
    PrepareTables(sourceWidth, sourceHeight, lines, width, height);
  }
  return CrtTables{columns_.taps, columns_.first, columns_.weight, rows_.taps, rows_.first, rows_.weight,
                   lineGain_,     maskGain_,      glowAcross_,     glowDown_,  glowStrength};
}

// Across: each source pixel is a box of light the spot's Gaussian smears; an output pixel takes
// the average over its footprint.
void CrtScaler::PrepareColumns(int sourceWidth, int width) {
  const double perColumn = sourceWidth / 320.0;  // source pixels a graphics pixel wide
  const double across = static_cast<double>(sourceWidth) / width;
  const double spot = beamSpread * perColumn;
  MakeTaps(sourceWidth, width, [&](int x, std::vector<double>& dense) {
    for (int j = 0; j < subsamples; ++j) {
      const double u = (x + (j + 0.5) / subsamples) * across;
      const auto lo = static_cast<int>(std::floor(u - 1 - 4 * spot)), hi = static_cast<int>(std::floor(u + 4 * spot));
      for (int s = lo; s <= hi; ++s) {
        const double light = NormalBelow((u - s) / spot) - NormalBelow((u - s - 1) / spot);
        dense[static_cast<std::size_t>(std::clamp(s, 0, sourceWidth - 1))] += light;
      }
    }
  }, columns_.first, columns_.taps, columns_.weight);
  // Monotone bounds of the columns' first taps, to find the columns a lit stretch reaches.
  reachesFrom_.resize(static_cast<std::size_t>(width));
  reachesTo_.resize(static_cast<std::size_t>(width));
  for (int x = 0, highest = 0; x < width; ++x) {
    highest = std::max(highest, columns_.first[static_cast<std::size_t>(x)]);
    reachesFrom_[static_cast<std::size_t>(x)] = highest;
  }
  for (int x = width - 1, lowest = sourceWidth; x >= 0; --x) {
    lowest = std::min(lowest, columns_.first[static_cast<std::size_t>(x)]);
    reachesTo_[static_cast<std::size_t>(x)] = lowest;
  }
  // Tap by tap, so that the widening runs along the row.
  const auto taps = static_cast<std::size_t>(columns_.taps), count = static_cast<std::size_t>(width);
  std::vector<float> byTap(columns_.weight.size());
  for (std::size_t x = 0; x < count; ++x) {
    for (std::size_t t = 0; t < taps; ++t) byTap[t * count + x] = columns_.weight[x * taps + t];
  }
  columns_.weight = std::move(byTap);
  PreparePhases(sourceWidth, width);
}

void CrtScaler::PreparePhases(int sourceWidth, int width) {
  phases_ = 0;
  regularFrom_ = regularTo_ = 0;
  if (width % sourceWidth != 0 || width / sourceWidth < 2) return;
  const int phases = width / sourceWidth, groups = sourceWidth, taps = columns_.taps;
  const auto first = [&](int k, int p) { return columns_.first[static_cast<std::size_t>(k * phases + p)]; };
  const int middle = groups / 2;
  std::vector<int> offset(static_cast<std::size_t>(phases));
  for (int p = 0; p < phases; ++p) offset[static_cast<std::size_t>(p)] = first(middle, p) - middle;
  const auto regular = [&](int k) {
    for (int p = 0; p < phases; ++p) {
      if (first(k, p) != k + offset[static_cast<std::size_t>(p)]) return false;
    }
    return true;
  };
  if (!regular(middle)) return;
  int from = middle, to = middle + 1;
  while (from > 0 && regular(from - 1)) --from;
  while (to < groups && regular(to)) ++to;
  phases_ = phases;
  regularFrom_ = from;
  regularTo_ = to;
  phaseOffset_ = std::move(offset);
  phaseWeight_.assign(static_cast<std::size_t>(phases) * static_cast<std::size_t>(taps) * static_cast<std::size_t>(groups), 0.0f);
  for (int p = 0; p < phases; ++p) {
    for (int t = 0; t < taps; ++t) {
      for (int k = 0; k < groups; ++k) {
        phaseWeight_[(static_cast<std::size_t>(p * taps + t)) * static_cast<std::size_t>(groups) + static_cast<std::size_t>(k)] =
            columns_.weight[static_cast<std::size_t>(t) * static_cast<std::size_t>(width) + static_cast<std::size_t>(k * phases + p)];
      }
    }
  }
  phaseSums_.resize(static_cast<std::size_t>(phases) * static_cast<std::size_t>(groups));
}

// Output columns [from, to) of one plane's row: phase by phase over the regular groups, taps
// gathered at the edges.
void CrtScaler::WidenColumns(const float* row, float* wide, int from, int to) {
  const int* first = columns_.first.data();
  const float* weight = columns_.weight.data();
  const int taps = columns_.taps;
  if (phases_ > 0) {
    const int groupFrom = std::max((from + phases_ - 1) / phases_, regularFrom_);
    const int groupTo = std::min(to / phases_, regularTo_);
    if (groupFrom < groupTo) {
      crt::WidenRow(row, wide, first, weight, taps, width_, from, groupFrom * phases_);
      crt::WidenRowInPhases(row, wide, phaseOffset_.data(), phaseWeight_.data(), taps, phases_, sourceWidth_, groupFrom,
                            groupTo, phaseSums_.data());
      crt::WidenRow(row, wide, first, weight, taps, width_, groupTo * phases_, to);
      return;
    }
  }
  crt::WidenRow(row, wide, first, weight, taps, width_, from, to);
}

// Down: light runs straight between neighbouring scan lines' centres; the double scan gives both
// of a graphics row's lines its pixels.
void CrtScaler::PrepareRows(int sourceHeight, ScanLines lines, int height) {
  const double down = static_cast<double>(scanLineCount) / height;
  const int linesPerRow = lines == ScanLines::doubled ? 2 : 1;
  const int lineCount = sourceHeight * linesPerRow;
  MakeTaps(sourceHeight, height, [&](int y, std::vector<double>& dense) {
    for (int j = 0; j < subsamples; ++j) {
      const double t = (y + (j + 0.5) / subsamples) * down * lineCount / scanLineCount - 0.5;
      const auto below = static_cast<int>(std::floor(t));
      const double past = t - below;
      const int above = std::clamp(below + 1, 0, lineCount - 1), under = std::clamp(below, 0, lineCount - 1);
      dense[static_cast<std::size_t>(under / linesPerRow)] += 1 - past;
      dense[static_cast<std::size_t>(above / linesPerRow)] += past;
    }
  }, rows_.first, rows_.taps, rows_.weight);
}

// The gaps: a raised cosine, 1 between lines and 0 on them, averaged over each output row. It
// fades out below 3 output rows a line, where the rows can no longer show it without beating.
void CrtScaler::PrepareScanLineGaps(int height) {
  const double down = static_cast<double>(scanLineCount) / height;
  const double depth = lineDepth * Clamp01(static_cast<double>(height) / scanLineCount - 2);
  lineGain_.resize(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const double a = y * down, b = (y + 1) * down;
    const double onLine = (std::sin(2 * std::numbers::pi * b) - std::sin(2 * std::numbers::pi * a)) /
                          (2 * std::numbers::pi * (b - a));  // 2 × (mean gap) − 1, negated
    lineGain_[static_cast<std::size_t>(y)] = static_cast<float>(Exact(-depth * onLine, 16));
  }
}

// The grille: stripes of red, green and blue phosphor one output pixel each, shown from 3 output
// pixels a graphics pixel (a stripe per graphics pixel) and fully from 6.
void CrtScaler::PrepareGrille(int width) {
  const double mask = maskStrength * Clamp01((width / 320.0 - 3) / 3);
  maskGain_.clear();
  if (mask <= 0) return;
  maskGain_.resize(3 * static_cast<std::size_t>(width));
  for (int c = 0; c < 3; ++c) {
    for (int x = 0; x < width; ++x) {
      maskGain_[static_cast<std::size_t>(c) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
          static_cast<float>(Exact(x % 3 == c ? 2 * mask : -mask, 16));
    }
  }
}

// The planes and rows the passes work in, sized for these sizes; nothing widened yet.
void CrtScaler::PrepareWorkingRows(int sourceWidth, int sourceHeight, int width) {
  const std::size_t sourceFloats = 3 * static_cast<std::size_t>(sourceWidth) * static_cast<std::size_t>(sourceHeight);
  light_.resize(sourceFloats);
  blurred_.resize(sourceFloats);
  glowing_.resize(sourceFloats);
  rowLit_.resize(static_cast<std::size_t>(sourceHeight));
  padded_.resize(static_cast<std::size_t>(sourceWidth) + 2 * std::max(glowAcross_.size(), glowDown_.size()));
  wideRows_.assign(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(sourceHeight), 0.0f);
  wideSpans_.assign(static_cast<std::size_t>(sourceHeight), Span{});
  line_.resize(3 * static_cast<std::size_t>(width));
  widened_ = false;
  workingRowsReady_ = true;
}

// wideRows_ from a source picture: its light, the glow, and each row across to the output width,
// only where the row is not black.
void CrtScaler::Widen(const RgbPicture& source) {
  const auto* levels = reinterpret_cast<const uint8_t*>(source.pixels.data());
  const std::size_t plane = source.pixels.size();
  crt::LightPlanes(levels, plane, light_.data(), light_.data() + plane, light_.data() + 2 * plane);
  for (std::size_t c = 0; c < 3; ++c) {
    crt::GlowPlane(light_.data() + c * plane, blurred_.data() + c * plane, glowing_.data() + c * plane, source.width,
                   source.height, glowAcross_, glowDown_, glowStrength, padded_.data(), rowLit_.data());
  }
  const auto sourceWidth = static_cast<std::size_t>(source.width);
  const int taps = columns_.taps;
  for (int r = 0; r < source.height; ++r) {
    // The row's lit source columns, then the output columns whose taps reach them.
    int litFrom = source.width, litTo = -1;
    const auto lit0 = [](float v) { return v != 0.0f; };
    for (std::size_t c = 0; c < 3; ++c) {
      const float* row = glowing_.data() + c * plane + static_cast<std::size_t>(r) * sourceWidth;
      const float* end = row + source.width;
      const float* lit = std::find_if(row, end, lit0);
      if (lit == end) continue;
      litFrom = std::min(litFrom, static_cast<int>(lit - row));
      const float* lastLit = std::find_if(std::reverse_iterator(end), std::reverse_iterator(lit), lit0).base() - 1;
      litTo = std::max(litTo, static_cast<int>(lastLit - row));
    }
    Span lit;
    if (litTo >= 0) {
      // Every column whose taps reach the lit source columns, and perhaps a few more.
      const auto reachesLeft = [&](int first) { return first + taps <= litFrom; };
      const auto reachesRight = [&](int first) { return first <= litTo; };
      lit.from = static_cast<int>(std::partition_point(reachesFrom_.begin(), reachesFrom_.end(), reachesLeft) -
                                  reachesFrom_.begin());
      lit.to = static_cast<int>(std::partition_point(reachesTo_.begin(), reachesTo_.end(), reachesRight) -
                                reachesTo_.begin());
    }
    // What was lit last time and is not now goes back to black.
    Span& kept = wideSpans_[static_cast<std::size_t>(r)];
    for (int c = 0; c < 3; ++c) {
      float* wide = WidePlane(r, c);
      if (lit.Empty()) {
        std::fill(wide + kept.from, wide + kept.to, 0.0f);
      } else {
        std::fill(wide + std::min(kept.from, lit.from), wide + std::min(kept.to, lit.from), 0.0f);
        std::fill(wide + std::max(kept.from, lit.to), wide + std::max(kept.to, lit.to), 0.0f);
        const float* row =
            glowing_.data() + static_cast<std::size_t>(c) * plane + static_cast<std::size_t>(r) * sourceWidth;
        WidenColumns(row, wide, lit.from, lit.to);
      }
    }
    kept = lit;
  }
}

namespace {

// The picture's rows as bytes R, G, B.
struct ByteRows {
  uint8_t* levels;
  std::size_t rowBytes;
  void Shade(int y, const crt::RowLight& light, float lineGain, const float* const* mask, int from, int to) const {
    crt::ShadeToBytes(light, lineGain, mask, levels + static_cast<std::size_t>(y) * rowBytes, from, to);
  }
  void Clear(int y, int from, int to) const {
    if (from >= to) return;
    std::memset(levels + static_cast<std::size_t>(y) * rowBytes + 3 * static_cast<std::size_t>(from), 0,
                3 * static_cast<std::size_t>(to - from));
  }
};

// A texture's rows of 0x00RRGGBB words.
struct WordRows {
  std::byte* words;
  std::size_t pitchBytes;
  uint32_t* Row(int y) const { return reinterpret_cast<uint32_t*>(words + static_cast<std::size_t>(y) * pitchBytes); }
  void Shade(int y, const crt::RowLight& light, float lineGain, const float* const* mask, int from, int to) const {
    crt::ShadeToWords(light, lineGain, mask, Row(y), from, to);
  }
  void Clear(int y, int from, int to) const {
    if (from < to) std::memset(Row(y) + from, 0, 4 * static_cast<std::size_t>(to - from));
  }
};

// Throws for a source or an output the scaler cannot draw.
void CheckSizes(const RgbPicture& source, int width, int height) {
  if (source.width < 1 || source.height < 1 ||
      source.pixels.size() != static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height)) {
    throw HostError("CRT scaling: the source picture is empty or its pixels do not match its size");
  }
  if (width < 1 || height < 1) {
    throw HostError("CRT scaling to " + std::to_string(width) + " × " + std::to_string(height) +
                    ": both sizes must be at least 1");
  }
}

}  // namespace

void CrtScaler::Scale(const RgbPicture& source, ScanLines lines, int width, int height, RgbPicture& out) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)));
  ByteRows rows{reinterpret_cast<uint8_t*>(out.pixels.data()), 3 * static_cast<std::size_t>(std::max(width, 0))};
  Draw(source, lines, width, height, rows);
}

void CrtScaler::ScaleToWords(const RgbPicture& source, ScanLines lines, int width, int height, std::span<std::byte> out,
                             std::size_t pitchBytes) {
  const auto rows = static_cast<std::size_t>(std::max(height, 1)), columns = static_cast<std::size_t>(std::max(width, 0));
  if (pitchBytes < columns * 4 || out.size() < (rows - 1) * pitchBytes + columns * 4) {
    throw HostError("CRT scaling: the output is too small for " + std::to_string(width) + " × " + std::to_string(height));
  }
  if (reinterpret_cast<std::uintptr_t>(out.data()) % alignof(uint32_t) != 0 || pitchBytes % alignof(uint32_t) != 0) {
    throw HostError("CRT scaling: the output's rows are not whole words apart");
  }
  WordRows words{out.data(), pitchBytes};
  Draw(source, lines, width, height, words);
}

// The source rows output row y draws on, with their shares, and the columns where any is lit.
CrtScaler::RowSources CrtScaler::SourcesOf(int y) const {
  const auto down = static_cast<std::size_t>(rows_.taps);
  const float* weight = rows_.weight.data() + static_cast<std::size_t>(y) * down;
  const int firstRow = rows_.first[static_cast<std::size_t>(y)];
  RowSources sources;
  sources.lit = Span{width_, 0};
  for (std::size_t t = 0; t < down; ++t) {
    if (weight[t] == 0.0f) continue;
    const int row = firstRow + static_cast<int>(t);
    if (sources.used < 2) sources.from[sources.used] = row, sources.share[sources.used] = weight[t];
    ++sources.used;
    const Span& span = wideSpans_[static_cast<std::size_t>(row)];
    if (span.Empty()) continue;
    sources.lit.from = std::min(sources.lit.from, span.from);
    sources.lit.to = std::max(sources.lit.to, span.to);
  }
  return sources;
}

// Output row y's light: its one or two source rows as they are, or three and more summed into line_.
crt::RowLight CrtScaler::LightOf(int y, const RowSources& sources) {
  crt::RowLight light{};
  if (sources.used <= 2) {
    for (int c = 0; c < 3; ++c) {
      light.a[c] = WidePlane(sources.from[0], c);
      light.b[c] = sources.used == 2 ? WidePlane(sources.from[1], c) : nullptr;
    }
    light.wa = sources.share[0];
    light.wb = sources.share[1];
    return light;
  }
  const auto down = static_cast<std::size_t>(rows_.taps);
  const float* weight = rows_.weight.data() + static_cast<std::size_t>(y) * down;
  const int firstRow = rows_.first[static_cast<std::size_t>(y)];
  const auto planeFloats = static_cast<std::size_t>(width_);
  float* sum = line_.data();
  std::fill(line_.begin(), line_.end(), 0.0f);
  for (std::size_t t = 0; t < down; ++t) {
    const float w = weight[t];
    for (int c = 0; c < 3; ++c) {
      const float* row = WidePlane(firstRow + static_cast<int>(t), c);
      float* to = sum + static_cast<std::size_t>(c) * planeFloats;
      for (int i = sources.lit.from; i < sources.lit.to; ++i) to[i] += w * row[i];
    }
  }
  for (int c = 0; c < 3; ++c) light.a[c] = sum + static_cast<std::size_t>(c) * planeFloats, light.b[c] = nullptr;
  return light;
}

template <typename Out>
void CrtScaler::Draw(const RgbPicture& source, ScanLines lines, int width, int height, Out& out) {
  CheckSizes(source, width, height);
  if (!workingRowsReady_ || source.width != sourceWidth_ || source.height != sourceHeight_ || width != width_ ||
      height != height_ || lines != lines_) {
    Prepare(source.width, source.height, lines, width, height);
  }

  // The text screen stands still for seconds: the same picture again needs only the last pass.
  if (!widened_ || source.pixels != widenedFrom_) {
    Widen(source);
    widenedFrom_ = source.pixels;
    widened_ = true;
  }
  // Down, then the scan lines' and the grille's shading, and back to levels; black where every
  // row drawn on is black there.
  const std::size_t planeFloats = static_cast<std::size_t>(width);
  const float* maskPlanes[3] = {maskGain_.data(), maskGain_.data() + planeFloats, maskGain_.data() + 2 * planeFloats};
  const float* const* mask = maskGain_.empty() ? nullptr : maskPlanes;
  for (int y = 0; y < height; ++y) {
    const RowSources sources = SourcesOf(y);
    const Span lit = sources.lit;
    if (lit.Empty()) {
      out.Clear(y, 0, width);
      continue;
    }
    out.Clear(y, 0, lit.from);
    out.Clear(y, lit.to, width);
    out.Shade(y, LightOf(y, sources), lineGain_[static_cast<std::size_t>(y)], mask, lit.from, lit.to);
  }
}

}  // namespace host
