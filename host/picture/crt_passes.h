// The CRT look's hot passes over one plane of light (one colour channel, one float a pixel), each
// compiled for every x86-64 level and chosen at load time. Every value goes through the same
// operations in the same order in each version, with no multiply-add contraction, so all give
// the same floats: a vector square root or product rounds as the scalar one does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace host::crt {

// A picture's RGB levels as light in three planes: each level's square, over 255².
void LightPlanes(const uint8_t* levels, std::size_t count, float* red, float* green, float* blue);

// The glow of one plane of `width` × `height`: blurred by `across` along the rows (edges repeated,
// `padded` scratch of width + 2 × radius), then by `down` along the columns into `glowing`, where
// each pixel becomes its own light plus `strength` of what the surroundings have above it.
// Kernels are one-sided, centre first. Black rows with black all round are left black at once;
// `rowLit` is scratch of one byte a row.
void GlowPlane(const float* light, float* blurred, float* glowing, int width, int height, std::span<const float> across,
               std::span<const float> down, float strength, float* padded, uint8_t* rowLit);

// Output columns [from, to) of one plane's row at the output width: wide[x] is the sum over the
// taps t of weight[t × width + x] × source[first[x] + t], in the order of t.
void WidenRow(const float* source, float* wide, const int* first, const float* weight, int taps, int width, int from,
              int to);

// The same where each source column is `phases` output columns and the taps of phase p of group k
// (output column k × phases + p) start at source column k + offset[p]: groups [from, to), weights
// phase by phase and tap by tap ((p × taps + t) × groups + k), `scratch` phases × groups floats.
// Every read is then along the row, none gathered; each sum is the one WidenRow makes.
void WidenRowInPhases(const float* source, float* wide, const int* offset, const float* weight, int taps, int phases,
                      int groups, int from, int to, float* scratch);

// One output row's light, channels apart, from one source row (`b` null: the row itself) or two
// (`wa` × a + `wb` × b); columns [from, to).
struct RowLight {
  const float* a[3];
  const float* b[3];
  float wa, wb;
};

// Shades columns [from, to) of a row by its scan line and, where `mask` is not null, the grille
// (mask[c] one channel's gains), and writes their levels as 0x00RRGGBB words, or as bytes R, G, B.
void ShadeToWords(const RowLight& light, float lineGain, const float* const* mask, uint32_t* to, int from, int end);
void ShadeToBytes(const RowLight& light, float lineGain, const float* const* mask, uint8_t* to, int from, int end);

}  // namespace host::crt
