// The CRT look's hot passes, one version a processor level (runtime/processor_versions.h). Each
// loop runs along a row of one plane so that the compiler can take as many columns a step as the
// processor's vectors hold; the arithmetic of every value is spelled out once and is the same in
// every version.
#include "host/picture/crt_passes.h"

#include <algorithm>
#include <cmath>

#include "runtime/processor_versions.h"

namespace host::crt {

namespace {

// Light back to a level: the square root, as light is the level's square.
[[gnu::always_inline]] inline uint32_t LevelOf(float light) {
  return static_cast<uint32_t>(std::min(static_cast<int32_t>(std::sqrt(light) * 255.0f + 0.5f), 255));
}

// v (1 + g (1 − v)) moves the mid-tones and leaves black and full light where they are; it also
// keeps light at or above 0.
[[gnu::always_inline]] inline float Shaded(float v, float gain) { return v * (1.0f + gain * (1.0f - v)); }

struct WordStore {
  uint32_t* __restrict to;
  [[gnu::always_inline]] void operator()(int x, uint32_t red, uint32_t green, uint32_t blue) const {
    to[x] = red << 16 | green << 8 | blue;
  }
};

struct ByteStore {
  uint8_t* __restrict to;
  [[gnu::always_inline]] void operator()(int x, uint32_t red, uint32_t green, uint32_t blue) const {
    to[3 * x] = static_cast<uint8_t>(red);
    to[3 * x + 1] = static_cast<uint8_t>(green);
    to[3 * x + 2] = static_cast<uint8_t>(blue);
  }
};

template <bool two, bool masked, typename Store>
[[gnu::always_inline]] inline void ShadeColumns(const RowLight& light, float lineGain, const float* const* mask, int from,
                                                int end, Store store) {
  const float* __restrict a0 = light.a[0];
  const float* __restrict a1 = light.a[1];
  const float* __restrict a2 = light.a[2];
  const float* __restrict b0 = light.b[0];
  const float* __restrict b1 = light.b[1];
  const float* __restrict b2 = light.b[2];
  const float* __restrict m0 = masked ? mask[0] : nullptr;
  const float* __restrict m1 = masked ? mask[1] : nullptr;
  const float* __restrict m2 = masked ? mask[2] : nullptr;
  const float wa = light.wa, wb = light.wb;
  for (int x = from; x < end; ++x) {
    float red = two ? wa * a0[x] + wb * b0[x] : a0[x];
    float green = two ? wa * a1[x] + wb * b1[x] : a1[x];
    float blue = two ? wa * a2[x] + wb * b2[x] : a2[x];
    red = Shaded(red, lineGain);
    green = Shaded(green, lineGain);
    blue = Shaded(blue, lineGain);
    if constexpr (masked) {
      red = Shaded(red, m0[x]);
      green = Shaded(green, m1[x]);
      blue = Shaded(blue, m2[x]);
    }
    store(x, LevelOf(red), LevelOf(green), LevelOf(blue));
  }
}

template <typename Store>
[[gnu::always_inline]] inline void Shade(const RowLight& light, float lineGain, const float* const* mask, int from,
                                         int end, Store store) {
  const bool two = light.b[0] != nullptr;
  if (mask != nullptr) {
    if (two) ShadeColumns<true, true>(light, lineGain, mask, from, end, store);
    else ShadeColumns<false, true>(light, lineGain, mask, from, end, store);
  } else {
    if (two) ShadeColumns<true, false>(light, lineGain, mask, from, end, store);
    else ShadeColumns<false, false>(light, lineGain, mask, from, end, store);
  }
}

}  // namespace

PROCESSOR_VERSIONS void LightPlanes(const uint8_t* __restrict levels, std::size_t count, float* __restrict red,
                                    float* __restrict green, float* __restrict blue) {
  // As the table of squares has it: whole numbers, and one correctly rounded division.
  for (std::size_t i = 0; i < count; ++i) {
    const auto r = static_cast<int32_t>(levels[3 * i]), g = static_cast<int32_t>(levels[3 * i + 1]),
               b = static_cast<int32_t>(levels[3 * i + 2]);
    red[i] = static_cast<float>(r * r) / (255.0f * 255.0f);
    green[i] = static_cast<float>(g * g) / (255.0f * 255.0f);
    blue[i] = static_cast<float>(b * b) / (255.0f * 255.0f);
  }
}

PROCESSOR_VERSIONS void GlowPlane(const float* light, float* blurred, float* glowing, int width, int height,
                                  std::span<const float> across, std::span<const float> down, float strength,
                                  float* padded, uint8_t* rowLit) {
  const int acrossRadius = static_cast<int>(across.size()) - 1;
  for (int r = 0; r < height; ++r) {
    const float* row = light + static_cast<std::ptrdiff_t>(r) * width;
    float* __restrict to = blurred + static_cast<std::ptrdiff_t>(r) * width;
    // A black row blurs to black.
    rowLit[r] = std::any_of(row, row + width, [](float v) { return v != 0.0f; }) ? 1 : 0;
    if (rowLit[r] == 0) {
      std::fill(to, to + width, 0.0f);
      continue;
    }
    for (int i = -acrossRadius; i < width + acrossRadius; ++i) {
      padded[i + acrossRadius] = row[std::clamp(i, 0, width - 1)];
    }
    const float* __restrict centre = padded + acrossRadius;
    // Tap by tap over the whole row, so that each pass runs on whole vectors.
    for (int i = 0; i < width; ++i) to[i] = across[0] * centre[i];
    for (int k = 1; k <= acrossRadius; ++k) {
      const float w = across[static_cast<std::size_t>(k)];
      const float* __restrict left = centre - k;
      const float* __restrict right = centre + k;
      for (int i = 0; i < width; ++i) to[i] += w * (left[i] + right[i]);
    }
  }
  const int downRadius = static_cast<int>(down.size()) - 1;
  const auto rowOf = [&](int i) { return blurred + static_cast<std::ptrdiff_t>(std::clamp(i, 0, height - 1)) * width; };
  int litNear = 0;  // lit rows among r − radius … r + radius, edges repeated
  for (int k = -downRadius; k <= downRadius; ++k) litNear += rowLit[std::clamp(k, 0, height - 1)];
  for (int r = 0; r < height; ++r) {
    float* __restrict to = glowing + static_cast<std::ptrdiff_t>(r) * width;
    if (litNear == 0) {  // black with black all round: black
      std::fill(to, to + width, 0.0f);
    } else {
      const float* __restrict centre = rowOf(r);
      const float* __restrict own = light + static_cast<std::ptrdiff_t>(r) * width;
      for (int i = 0; i < width; ++i) to[i] = down[0] * centre[i];
      for (int k = 1; k <= downRadius; ++k) {
        const float w = down[static_cast<std::size_t>(k)];
        const float* __restrict up = rowOf(r - k);
        const float* __restrict below = rowOf(r + k);
        for (int i = 0; i < width; ++i) to[i] += w * (up[i] + below[i]);
      }
      for (int i = 0; i < width; ++i) to[i] = own[i] + strength * std::max(to[i] - own[i], 0.0f);
    }
    litNear += rowLit[std::clamp(r + downRadius + 1, 0, height - 1)] - rowLit[std::clamp(r - downRadius, 0, height - 1)];
  }
}

// Nothing here aliases: the reads of source[first[x] + t] run as vector gathers where there are any.
PROCESSOR_VERSIONS void WidenRow(const float* __restrict source, float* __restrict wide, const int* __restrict first,
                                 const float* __restrict weight, int taps, int width, int from, int to) {
  // The first tap's pass starts each sum from zero, as the later ones add to it.
  for (int x = from; x < to; ++x) wide[x] = 0.0f + weight[x] * source[first[x]];
  for (int t = 1; t < taps; ++t) {
    const float* __restrict w = weight + static_cast<std::ptrdiff_t>(t) * width;
    for (int x = from; x < to; ++x) wide[x] += w[x] * source[first[x] + t];
  }
}

PROCESSOR_VERSIONS void WidenRowInPhases(const float* __restrict source, float* __restrict wide,
                                         const int* __restrict offset, const float* __restrict weight, int taps,
                                         int phases, int groups, int from, int to, float* __restrict scratch) {
  for (int p = 0; p < phases; ++p) {
    const float* __restrict from0 = source + offset[p];
    float* __restrict sum = scratch + static_cast<std::ptrdiff_t>(p) * groups;
    const float* __restrict w = weight + static_cast<std::ptrdiff_t>(p) * taps * groups;
    for (int k = from; k < to; ++k) sum[k] = 0.0f + w[k] * from0[k];
    for (int t = 1; t < taps; ++t) {
      const float* __restrict wt = w + static_cast<std::ptrdiff_t>(t) * groups;
      const float* __restrict at = from0 + t;
      for (int k = from; k < to; ++k) sum[k] += wt[k] * at[k];
    }
  }
  for (int k = from; k < to; ++k) {
    for (int p = 0; p < phases; ++p) wide[k * phases + p] = scratch[static_cast<std::ptrdiff_t>(p) * groups + k];
  }
}

PROCESSOR_VERSIONS void ShadeToWords(const RowLight& light, float lineGain, const float* const* mask, uint32_t* to,
                                     int from, int end) {
  Shade(light, lineGain, mask, from, end, WordStore{to});
}

PROCESSOR_VERSIONS void ShadeToBytes(const RowLight& light, float lineGain, const float* const* mask, uint8_t* to,
                                     int from, int end) {
  Shade(light, lineGain, mask, from, end, ByteStore{to});
}

}  // namespace host::crt
