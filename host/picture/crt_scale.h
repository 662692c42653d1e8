// The picture as a VGA monitor showed it: scan lines with faint gaps between them, the beam's soft
// horizontal edge, a glow around bright points and, at large sizes, the aperture grille.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <cstdint>
#include <vector>

#include "host/picture/rgb_picture.h"

namespace host {

namespace crt {
struct RowLight;
}

// How the monitor drew the picture's rows: mode 13h's 200 rows each twice (double scan), the
// text screen's 400 rows once. Either way the tube shows 400 scan lines.
enum class ScanLines { doubled, single };

// The tables the look is drawn with at one size, for a GPU that computes what the processor does:
// the same weights, the same light-linear passes.
struct CrtTables {
  int columnTaps;                       // output column x ← source columns columnFirst[x] + t
  std::span<const int> columnFirst;     // one an output column
  std::span<const float> columnWeight;  // tap by tap: t × width + x
  int rowTaps;                          // output row y ← source rows rowFirst[y] + t
  std::span<const int> rowFirst;        // one an output row
  std::span<const float> rowWeight;     // row by row: y × rowTaps + t
  std::span<const float> lineGain;      // each output row's scan-line shading
  std::span<const float> maskGain;      // the grille's, a plane of width a channel; empty when off
  std::span<const float> glowAcross, glowDown;  // the glow's kernels, centre first, one side
  float glowStrength;                   // the share of the surrounding light a darker pixel takes on
};

// Draws monitor pictures in the CRT look, keeping everything that depends only on the sizes
// (weights, tables, working rows) between calls of the same sizes: a front end keeps one and
// calls it every frame. One core; separable passes on light-linear floats, with every weight
// worked out once; black stretches (much of the tunnel) are left black without the arithmetic.
//
// What it keeps, at every size: an all-white picture stays at least 95 % of full level, black
// stays black, and a single lit pixel keeps a peak of at least half its level.
class CrtScaler {
 public:
  CrtScaler();

  // Draws `source` at width × height into `out` (resized). Throws host::HostError for an empty
  // source or size.
  void Scale(const RgbPicture& source, ScanLines lines, int width, int height, RgbPicture& out);
  // The same picture as 0x00RRGGBB words (a texture) in rows `pitchBytes` apart of `out`; also
  // throws when `out` is too small.
  void ScaleToWords(const RgbPicture& source, ScanLines lines, int width, int height, std::span<std::byte> out,
                    std::size_t pitchBytes);

  // The tables for a source of sourceWidth × sourceHeight drawn at width × height, valid until the
  // next call. Throws host::HostError for an empty size.
  CrtTables Tables(int sourceWidth, int sourceHeight, ScanLines lines, int width, int height);

 private:
  // One axis's resampling: for each output pixel, the first source pixel and `taps` weights.
  struct Taps {
    int taps = 0;
    std::vector<int> first;
    std::vector<float> weight;
  };

  // Columns [from, to) of a row: the nonzero part of a wide row, or of an output row's sources.
  struct Span {
    int from = 0, to = 0;
    bool Empty() const { return from >= to; }
  };

  // Draws each output row through `out`: out.Shade(y, light, lineGain, mask, from, to) for the
  // columns that can be lit, out.Clear(y, from, to) for the black rest.
  template <typename Out>
  void Draw(const RgbPicture& source, ScanLines lines, int width, int height, Out& out);
  // The source rows an output row draws on (the first two, with their shares; most have one or
  // two) and the columns where any of them is lit.
  struct RowSources {
    std::array<int, 2> from{};
    std::array<float, 2> share{};
    std::size_t used = 0;
    Span lit;
  };
  RowSources SourcesOf(int y) const;
  crt::RowLight LightOf(int y, const RowSources& sources);

  // The tables and working rows for new sizes, a step each.
  void Prepare(int sourceWidth, int sourceHeight, ScanLines lines, int width, int height);
  void PrepareTables(int sourceWidth, int sourceHeight, ScanLines lines, int width, int height);
  void PrepareColumns(int sourceWidth, int width);
  void PrepareRows(int sourceHeight, ScanLines lines, int height);
  void PrepareScanLineGaps(int height);
  void PrepareGrille(int width);
  void PrepareWorkingRows(int sourceWidth, int sourceHeight, int width);
  void Widen(const RgbPicture& source);
  float* WidePlane(int row, int channel) {
    return wideRows_.data() + (3 * static_cast<std::size_t>(row) + static_cast<std::size_t>(channel)) *
                                  static_cast<std::size_t>(width_);
  }

  // The sizes the tables below are for.
  int sourceWidth_ = 0, sourceHeight_ = 0, width_ = 0, height_ = 0;
  ScanLines lines_ = ScanLines::doubled;

  // An 8-bit level as light, 0 to 1, is the level's square, a monitor's gamma of 2 (light goes
  // back to a level by its square root). Light is kept in planes, one a channel, so that each
  // pass runs along a row of one of them.
  Taps columns_;                 // output column ← source columns, weights tap by tap (t × width + x)
  Taps rows_;                    // output row ← source rows: between scan lines, and the double scan
  std::vector<float> lineGain_;  // each output row's scan-line shading: + on a line, − in a gap
  std::vector<float> maskGain_;  // the aperture grille's shading, a plane a channel; empty when off
  std::vector<float> glowAcross_, glowDown_;  // the glow's kernels, centre first, one side

  std::vector<float> light_, blurred_, glowing_;  // source-sized planes
  std::vector<float> padded_;                     // one source row with its edges repeated
  std::vector<uint8_t> rowLit_;                   // which source rows of a plane are not black
  // For each output column x, the highest first tap of columns up to x and the lowest of
  // columns from x on: both rise with x, whatever the taps do.
  std::vector<int> reachesFrom_, reachesTo_;
  // At a whole factor of columns (1280 of 320) the columns whose taps start one source column on
  // from a group to the next, groups [regularFrom_, regularTo_), are widened phase by phase
  // (crt::WidenRowInPhases); phases_ 0: none.
  int phases_ = 0, regularFrom_ = 0, regularTo_ = 0;
  std::vector<int> phaseOffset_;   // phases_ entries
  std::vector<float> phaseWeight_, phaseSums_;  // (p × taps + t) × groups + k; phases_ × groups scratch
  void PreparePhases(int sourceWidth, int width);
  void WidenColumns(const float* row, float* wide, int from, int to);
  std::vector<float> wideRows_;                   // each source row at the output width, 3 planes a row
  std::vector<Span> wideSpans_;                   // where each is not black; zero everywhere else
  bool workingRowsReady_ = false;     // the planes and rows below are sized for these sizes
  bool widened_ = false;              // wideRows_ hold widenedFrom_ at these sizes
  std::vector<Rgb> widenedFrom_;
  std::vector<float> line_;                       // an output row's light from three or more rows
};

}  // namespace host
