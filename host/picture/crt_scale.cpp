// The CRT look: light-linear separable passes over the picture, with every weight and table worked
// out once per size and rounded to exact binary fractions, so that a frame comes out the same on
// every x86-64 whatever its maths library does in the last place.
#include "host/picture/crt_scale.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <string>

#include "host/host_error.h"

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
    start[static_cast<std::size_t>(o)] = lo;
    taps = std::max(taps, hi - lo + 1);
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

// Blurs `rows` rows of `count` pixels (3 floats each, rows `stride` floats apart) along each row
// with `kernel`, edges repeated, from `in` into `out`; `padded` is scratch.
void BlurAlongRows(const float* in, float* out, int rows, int count, std::span<const float> kernel,
                   std::vector<float>& padded) {
  const int radius = static_cast<int>(kernel.size()) - 1;
  padded.resize(3 * static_cast<std::size_t>(count + 2 * radius));
  for (int r = 0; r < rows; ++r) {
    const float* row = in + 3 * static_cast<std::ptrdiff_t>(r) * count;
    for (int i = -radius; i < count + radius; ++i) {
      const int from = std::clamp(i, 0, count - 1);
      for (int c = 0; c < 3; ++c) padded[3 * static_cast<std::size_t>(i + radius) + c] = row[3 * from + c];
    }
    float* to = out + 3 * static_cast<std::ptrdiff_t>(r) * count;
    const float* centre = padded.data() + 3 * radius;
    // Tap by tap over the whole row, so that each pass runs on whole vectors.
    for (int i = 0; i < 3 * count; ++i) to[i] = kernel[0] * centre[i];
    for (int k = 1; k <= radius; ++k) {
      const float w = kernel[static_cast<std::size_t>(k)];
      const float* left = centre - 3 * k;
      const float* right = centre + 3 * k;
      for (int i = 0; i < 3 * count; ++i) to[i] += w * (left[i] + right[i]);
    }
  }
}

// Light back to a level: the square root, as light is the level's square.
inline uint8_t LevelOf(float light) {
  return static_cast<uint8_t>(std::min(static_cast<int32_t>(std::sqrt(light) * 255.0f + 0.5f), 255));
}

// One output row from `lightAt(i)`, shaded by its scan line and, when there is one, the grille,
// into levels. v (1 + g (1 − v)) moves the mid-tones and leaves black and full light where they
// are; it also keeps light at or above 0.
template <typename LightAt>
void ShadeRow(LightAt lightAt, float lineGain, const float* maskGain, uint8_t* to, std::size_t count) {
  if (maskGain != nullptr) {
    for (std::size_t i = 0; i < count; ++i) {
      float v = lightAt(i);
      v *= 1.0f + lineGain * (1.0f - v);
      v *= 1.0f + maskGain[i] * (1.0f - v);
      to[i] = LevelOf(v);
    }
  } else {
    for (std::size_t i = 0; i < count; ++i) {
      const float v = lightAt(i);
      to[i] = LevelOf(v * (1.0f + lineGain * (1.0f - v)));
    }
  }
}

}  // namespace

CrtScaler::CrtScaler() {
  for (int level = 0; level < 256; ++level) {
    toLight_[static_cast<std::size_t>(level)] = static_cast<float>(level * level) / (255.0f * 255.0f);
  }
}

void CrtScaler::Prepare(const RgbPicture& source, ScanLines lines, int width, int height) {
  sourceWidth_ = source.width;
  sourceHeight_ = source.height;
  width_ = width;
  height_ = height;
  lines_ = lines;
  const double perColumn = source.width / 320.0;  // source pixels a graphics pixel wide
  const double perRow = source.height / 200.0;    // source rows a graphics row high

  // Across: each source pixel is a box of light the spot's Gaussian smears; an output pixel
  // takes the average over its footprint.
  const double across = static_cast<double>(source.width) / width;
  const double spot = beamSpread * perColumn;
  MakeTaps(source.width, width, [&](int x, std::vector<double>& dense) {
    for (int j = 0; j < subsamples; ++j) {
      const double u = (x + (j + 0.5) / subsamples) * across;
      const auto lo = static_cast<int>(std::floor(u - 1 - 4 * spot)), hi = static_cast<int>(std::floor(u + 4 * spot));
      for (int s = lo; s <= hi; ++s) {
        const double light = NormalBelow((u - s) / spot) - NormalBelow((u - s - 1) / spot);
        dense[static_cast<std::size_t>(std::clamp(s, 0, source.width - 1))] += light;
      }
    }
  }, columns_.first, columns_.taps, columns_.weight);

  // Down: light runs straight between neighbouring scan lines' centres; the double scan gives
  // both of a graphics row's lines its pixels.
  const double down = static_cast<double>(scanLineCount) / height;
  const int linesPerRow = lines == ScanLines::doubled ? 2 : 1;
  const int lineCount = source.height * linesPerRow;
  MakeTaps(source.height, height, [&](int y, std::vector<double>& dense) {
    for (int j = 0; j < subsamples; ++j) {
      const double t = (y + (j + 0.5) / subsamples) * down * lineCount / scanLineCount - 0.5;
      const auto below = static_cast<int>(std::floor(t));
      const double past = t - below;
      const int above = std::clamp(below + 1, 0, lineCount - 1), under = std::clamp(below, 0, lineCount - 1);
      dense[static_cast<std::size_t>(under / linesPerRow)] += 1 - past;
      dense[static_cast<std::size_t>(above / linesPerRow)] += past;
    }
  }, rows_.first, rows_.taps, rows_.weight);

  // The gaps: a raised cosine, 1 between lines and 0 on them, averaged over each output row. It
  // fades out below 3 output rows a line, where the rows can no longer show it without beating.
  const double depth = lineDepth * Clamp01(static_cast<double>(height) / scanLineCount - 2);
  lineGain_.resize(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const double a = y * down, b = (y + 1) * down;
    const double onLine = (std::sin(2 * std::numbers::pi * b) - std::sin(2 * std::numbers::pi * a)) /
                          (2 * std::numbers::pi * (b - a));  // 2 × (mean gap) − 1, negated
    lineGain_[static_cast<std::size_t>(y)] = static_cast<float>(Exact(-depth * onLine, 16));
  }

  // The grille: stripes of red, green and blue phosphor one output pixel each, shown from 3 output
  // pixels a graphics pixel (a stripe per graphics pixel) and fully from 6.
  const double mask = maskStrength * Clamp01((width / 320.0 - 3) / 3);
  maskGain_.clear();
  if (mask > 0) {
    maskGain_.resize(3 * static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        maskGain_[3 * static_cast<std::size_t>(x) + c] = static_cast<float>(Exact(x % 3 == c ? 2 * mask : -mask, 16));
      }
    }
  }

  glowAcross_ = GlowKernel(glowSpread * perColumn);
  glowDown_ = GlowKernel(glowSpread / 1.2 * perRow);

  const std::size_t sourceFloats = 3 * source.pixels.size();
  light_.resize(sourceFloats);
  blurred_.resize(sourceFloats);
  glowing_.resize(sourceFloats);
  wideRows_.resize(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(source.height));
  line_.resize(3 * static_cast<std::size_t>(width));
  widened_ = false;
}

// glowing_ = light_ plus, where the surroundings are brighter, a share of the difference.
void CrtScaler::Glow(int width, int height) {
  std::vector<float> padded;
  BlurAlongRows(light_.data(), blurred_.data(), height, width, glowAcross_, padded);
  const int radius = static_cast<int>(glowDown_.size()) - 1;
  const std::size_t rowFloats = 3 * static_cast<std::size_t>(width);
  for (int r = 0; r < height; ++r) {
    const auto row = [&](int i) { return blurred_.data() + static_cast<std::size_t>(std::clamp(i, 0, height - 1)) * rowFloats; };
    const float* centre = row(r);
    const float* own = light_.data() + static_cast<std::size_t>(r) * rowFloats;
    float* to = glowing_.data() + static_cast<std::size_t>(r) * rowFloats;
    for (std::size_t i = 0; i < rowFloats; ++i) to[i] = glowDown_[0] * centre[i];
    for (int k = 1; k <= radius; ++k) {
      const float w = glowDown_[static_cast<std::size_t>(k)];
      const float* up = row(r - k);
      const float* down = row(r + k);
      for (std::size_t i = 0; i < rowFloats; ++i) to[i] += w * (up[i] + down[i]);
    }
    for (std::size_t i = 0; i < rowFloats; ++i) to[i] = own[i] + glowStrength * std::max(to[i] - own[i], 0.0f);
  }
}

// wideRows_ from a source picture: its light, the glow, and each row across to the output width.
void CrtScaler::Widen(const RgbPicture& source) {
  const auto* levels = reinterpret_cast<const uint8_t*>(source.pixels.data());
  for (std::size_t i = 0; i < light_.size(); ++i) light_[i] = toLight_[levels[i]];
  Glow(source.width, source.height);
  const int width = width_;
  const std::size_t wideFloats = 3 * static_cast<std::size_t>(width);
  const auto across = static_cast<std::size_t>(columns_.taps);
  for (int r = 0; r < source.height; ++r) {
    const float* row = glowing_.data() + 3 * static_cast<std::size_t>(r) * static_cast<std::size_t>(source.width);
    float* wide = wideRows_.data() + static_cast<std::size_t>(r) * wideFloats;
    for (int x = 0; x < width; ++x) {
      const float* pixel = row + 3 * columns_.first[static_cast<std::size_t>(x)];
      const float* weight = columns_.weight.data() + static_cast<std::size_t>(x) * across;
      float red = 0, green = 0, blue = 0;
      for (std::size_t t = 0; t < across; ++t) {
        red += weight[t] * pixel[3 * t];
        green += weight[t] * pixel[3 * t + 1];
        blue += weight[t] * pixel[3 * t + 2];
      }
      wide[3 * x] = red;
      wide[3 * x + 1] = green;
      wide[3 * x + 2] = blue;
    }
  }
}

void CrtScaler::Scale(const RgbPicture& source, ScanLines lines, int width, int height, RgbPicture& out) {
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(std::max(width, 0)) * static_cast<std::size_t>(std::max(height, 0)));
  auto* outLevels = reinterpret_cast<uint8_t*>(out.pixels.data());
  const std::size_t rowBytes = 3 * static_cast<std::size_t>(std::max(width, 0));
  Draw(source, lines, width, height, [&](int y) { return outLevels + static_cast<std::size_t>(y) * rowBytes; },
       [](int, const uint8_t*) {});
}

void CrtScaler::ScaleToWords(const RgbPicture& source, ScanLines lines, int width, int height, std::span<std::byte> out,
                             std::size_t pitchBytes) {
  const auto rows = static_cast<std::size_t>(std::max(height, 1)), columns = static_cast<std::size_t>(std::max(width, 0));
  if (pitchBytes < columns * 4 || out.size() < (rows - 1) * pitchBytes + columns * 4) {
    throw HostError("CRT scaling: the output is too small for " + std::to_string(width) + " × " + std::to_string(height));
  }
  levels_.resize(3 * columns);
  // Each row's levels stay in the cache between the shading and the packing.
  Draw(source, lines, width, height, [&](int) { return levels_.data(); }, [&](int y, const uint8_t* levels) {
    std::byte* row = out.data() + static_cast<std::size_t>(y) * pitchBytes;
    for (std::size_t x = 0; x < columns; ++x) {
      const uint32_t word = uint32_t{levels[3 * x]} << 16 | uint32_t{levels[3 * x + 1]} << 8 | levels[3 * x + 2];
      std::memcpy(row + 4 * x, &word, sizeof word);
    }
  });
}

template <typename RowAt, typename RowDone>
void CrtScaler::Draw(const RgbPicture& source, ScanLines lines, int width, int height, RowAt rowAt, RowDone rowDone) {
  if (source.width < 1 || source.height < 1 ||
      source.pixels.size() != static_cast<std::size_t>(source.width) * static_cast<std::size_t>(source.height)) {
    throw HostError("CRT scaling: the source picture is empty or its pixels do not match its size");
  }
  if (width < 1 || height < 1) {
    throw HostError("CRT scaling to " + std::to_string(width) + " × " + std::to_string(height) +
                    ": both sizes must be at least 1");
  }
  if (source.width != sourceWidth_ || source.height != sourceHeight_ || width != width_ || height != height_ ||
      lines != lines_) {
    Prepare(source, lines, width, height);
  }

  // The text screen stands still for seconds: the same picture again needs only the last pass.
  const std::size_t wideFloats = 3 * static_cast<std::size_t>(width);
  if (!widened_ || source.pixels != widenedFrom_) {
    Widen(source);
    widenedFrom_ = source.pixels;
    widened_ = true;
  }
  // Down, then the scan lines' and the grille's shading, and back to levels.
  const auto down = static_cast<std::size_t>(rows_.taps);
  const float* maskGain = maskGain_.empty() ? nullptr : maskGain_.data();
  for (int y = 0; y < height; ++y) {
    const float* weight = rows_.weight.data() + static_cast<std::size_t>(y) * down;
    const float* firstRow = wideRows_.data() + static_cast<std::size_t>(rows_.first[static_cast<std::size_t>(y)]) * wideFloats;
    // The rows this one draws on; most have one or two.
    std::array<const float*, 2> from{};
    std::array<float, 2> share{};
    std::size_t used = 0;
    for (std::size_t t = 0; t < down; ++t) {
      if (weight[t] == 0.0f) continue;
      if (used < 2) from[used] = firstRow + t * wideFloats, share[used] = weight[t];
      ++used;
    }
    const float lineGain = lineGain_[static_cast<std::size_t>(y)];
    uint8_t* to = rowAt(y);
    if (used == 1) {
      ShadeRow([&](std::size_t i) { return from[0][i]; }, lineGain, maskGain, to, wideFloats);
    } else if (used == 2) {
      const float* a = from[0];
      const float* b = from[1];
      const float wa = share[0], wb = share[1];
      ShadeRow([&](std::size_t i) { return wa * a[i] + wb * b[i]; }, lineGain, maskGain, to, wideFloats);
    } else {
      float* sum = line_.data();
      std::fill(line_.begin(), line_.end(), 0.0f);
      for (std::size_t t = 0; t < down; ++t) {
        const float* row = firstRow + t * wideFloats;
        const float w = weight[t];
        for (std::size_t i = 0; i < wideFloats; ++i) sum[i] += w * row[i];
      }
      ShadeRow([&](std::size_t i) { return sum[i]; }, lineGain, maskGain, to, wideFloats);
    }
    rowDone(y, to);
  }
}

}  // namespace host
