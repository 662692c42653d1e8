// The reference loops: the stream and morph frames computed with plain local arrays, a local
// generator and a plain image pointer, with no platform seam and no static state. Each gives the
// same positions and pixels as the show's functions, so that the ratio between the two is the
// cost of the show's structure alone.
#pragma once

#include <cstdint>

#include "bench/show_states.h"
#include "points/point_set.h"

namespace bench {

// The particles after a batch of stream frames.
struct StreamEnd {
  PointSet points;
  int16_t emitAngle;
};

// `frames` stream frames from `start` (its seed given to a local copy of the generator), as
// UpdateParticles computes them: move, project, shade and plot into image, re-seed what leaves
// the screen. Reads the degree tables from `show`.
void ReferenceStreamFrames(const StreamStart& start, const RecordedShow& show, uint16_t frames, uint8_t* image,
                           StreamEnd& end);

// The 101 frames of one morph stage, as MorphFrame and DrawShownPoints compute them, plotted into
// image; `shown` receives the positions of the last frame.
void ReferenceMorphStage(const MorphStage& stage, uint8_t* image, PointSet& shown);

}  // namespace bench
