// What a whole show amounts to, counted once: the frames it presents and writes, the virtual time
// it pauses, the size of its frame block. The stages produce these numbers (show.cpp, morph.cpp,
// palette.cpp); the host and the tests count on them, and the golden tests hold the stages to them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "display/frame.h"

namespace show {

// The particle stream's frames: 8 emitter phases of 501 frames, one present each.
inline constexpr uint16_t streamFrames = 4008;

// Each morph's frames, the collapse's and then the growth's (k = 0..100), one present each.
inline constexpr uint16_t morphFrames = 101;

// Frames presented: the stream, the collapse, the growth.
inline constexpr uint16_t framesPresented = streamFrames + 2 * morphFrames;
static_assert(framesPresented == 4210);

// Frames written to video memory: every present, then the flash's copy of the white frame.
inline constexpr uint16_t screenWrites = framesPresented + 1;
static_assert(screenWrites == 4211);

// The pauses, in milliseconds of virtual time: one after each morph frame, one holding the
// finished cylinder, one after each fade step.
inline constexpr uint16_t morphFramePauseMs = 5;
inline constexpr uint16_t holdPauseMs = 20;
inline constexpr uint16_t fadeStepPauseMs = 10;

// Everything the show pauses before the fade begins.
inline constexpr uint16_t pausesBeforeFadeMs = 2 * morphFrames * morphFramePauseMs + holdPauseMs;
static_assert(pausesBeforeFadeMs == 1030);

// The fade's steps: entry 255 from level 63 down to 0, each after a wait for the retrace.
inline constexpr uint16_t fadeSteps = 64;

// The frame block: the 64,000-byte image and a 1,000-byte tail that is never shown.
inline constexpr std::size_t frameBlockBytes = frameBlockSize;

// At the default speed (each frame costs one refresh) refreshes 0 to 4,347 begin before the show
// ends, 223,775 ticks into the last of them.
inline constexpr uint64_t defaultShowRefreshes = 4348;

}  // namespace show
