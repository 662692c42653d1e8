// The show timeline: one table of stages, each run once, in the order the show runs them.
#include "show/show.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "display/frame.h"
#include "display/palette.h"
#include "platform/display.h"
#include "platform/runtime.h"
#include "display/screen_effects.h"
#include "display/video_mode.h"
#include "morph/morph.h"
#include "points/particles.h"
#include "points/point_set.h"
#include "runtime/console.h"
#include "runtime/exit.h"
#include "runtime/random.h"
#include "tables/trig_tables.h"

namespace {

constexpr uint16_t lastPhase = 7;         // emitter phases m = 0..7
constexpr uint16_t lastPhaseFrame = 500;  // frames f = 0..500 of each phase

void SeedGenerator() {
  const platform::TimeOfDay time = platform::GetTimeOfDay();
  Randomize(((time.hours * 60u + time.minutes) * 60u + time.seconds) * 100u + time.hundredths);
}

void EnterGraphicsMode() { SetVideoMode(platform::graphicsMode); }

// Nothing is reset between phases: a new pattern shows only in the particles re-seeded after it began.
void RunEmitterPhases() {
  for (uint16_t m = 0; m <= lastPhase; ++m) {
    for (uint16_t f = 0; f <= lastPhaseFrame; ++f) {
      emitterMode = static_cast<EmitterMode>(m);
      UpdateParticles();
      PresentFrame();
    }
  }
}

void Hold() { platform::DelayMs(20); }

void EnterTextMode() { SetVideoMode(platform::textMode); }

// The console acts on a pending break right after the line and its line break are written.
void WriteCredit() { WriteConsoleLine(creditLine); }

[[noreturn]] void ExitNormally() { Halt(0); }

struct Stage {
  const char* name;
  void (*run)();
};

constexpr Stage stages[] = {
    {"frame", AcquireFrame},                    // 1: the 65,000-byte block, all 0
    {"seed", SeedGenerator},                    // 2: the generator, once, from the time of day
    {"degree tables", BuildDegreeTables},       // 3
    {"graphics", EnterGraphicsMode},            // 4: a black 320 × 200 screen
    {"palette", LoadGreyPalette},               // 5
    {"strip", DrawPaletteStrip},                // 6: shown until the first present
    {"particles", SeedParticles},               // 7
    {"emitter phases", RunEmitterPhases},       // 8: 4,008 frames
    {"collapse steps", BuildCollapseSteps},     // 9
    {"collapse", RunMorph},                     // 10: 101 frames, 5 ms after each
    {"turn tables", BuildTurnTables},           // 11
    {"cylinder", BuildCylinder},                // 12
    {"grow steps", BuildGrowSteps},             // 13
    {"grow", RunMorph},                         // 14: 101 frames, 5 ms after each
    {"hold", Hold},                             // 15: 20 ms on the finished cylinder
    {"flash", FlashWhite},                      // 16
    {"fade", FadeOutWhite},                     // 17: 64 retrace-paced steps
    {"text", EnterTextMode},                    // 18
    {"release", ReleaseFrame},                  // 19
    {"credit", WriteCredit},                    // 20
    {"exit", ExitNormally},                     // 21
};
static_assert(std::size(stages) == showStageCount);

}  // namespace

void ResetShowState() {
  frame = nullptr;
  livePoints = PointSet{};
  shownPoints = PointSet{};
  morphStep = PointSet{};
  emitterMode = EmitterMode::Cloud;
  emitAngle = 0;
  std::fill(std::begin(SineTable), std::end(SineTable), int16_t{0});
  std::fill(std::begin(CosineTable), std::end(CosineTable), int16_t{0});
  breakPending = 0;
}

void RunShow() {
  for (const Stage& stage : stages) stage.run();
  Halt(0);  // not reached: the exit stage ends the process
}

void ProgramEntry() {
  StartConsole();
  RunShow();
}
