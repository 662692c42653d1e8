// The chapter table, placed by the counts the show states of itself (show/show_facts.h).
#include "host/player/chapters.h"

#include <array>
#include <cstdio>

#include "points/particles.h"
#include "show/show_facts.h"

namespace host {

namespace {

using machine::ticksPerMillisecond;
using machine::ticksPerRefresh;

constexpr uint16_t emitterPhases = static_cast<uint16_t>(EmitterMode::CloudReprise) + 1;
constexpr uint16_t phaseFrames = show::streamFrames / emitterPhases;
static_assert(phaseFrames * emitterPhases == show::streamFrames);

// A frame's write begins with the processor's work on it (one refresh at the default speed), so
// present p (from 0) lands in video memory (p + 1) refreshes in, plus the pauses before it; a
// refresh that starts at the very moment of a write was scanned out before it, so the picture is
// first shown at the next refresh that starts.
constexpr uint64_t ShownAfterWrite(machine::Tick written) { return written / ticksPerRefresh + 1; }

constexpr uint64_t PresentShown(uint32_t present, machine::Tick pausedMs) {
  return ShownAfterWrite((present + 1ULL) * ticksPerRefresh + pausedMs * ticksPerMillisecond);
}

constexpr uint64_t PhaseShown(uint16_t phase) { return PresentShown(phase * phaseFrames, 0); }

constexpr std::array chapters = {
    Chapter{"cloud", "The cloud", PhaseShown(0)},
    Chapter{"tunnel", "The tunnel", PhaseShown(1)},
    Chapter{"tunnel-sweep", "The tunnel sweep", PhaseShown(2)},
    Chapter{"spiral-anticlockwise", "The anticlockwise spiral", PhaseShown(3)},
    Chapter{"spiral-clockwise", "The clockwise spiral", PhaseShown(4)},
    Chapter{"four-beams", "The four beams", PhaseShown(5)},
    Chapter{"twin-bars", "The twin bars", PhaseShown(6)},
    Chapter{"cloud-reprise", "The cloud reprise", PhaseShown(7)},
    Chapter{"collapse", "The collapse", PresentShown(show::streamFrames, 0)},
    // The growth and the hold on the finished cylinder.
    Chapter{"cylinder", "The cylinder", PresentShown(show::streamFrames + show::morphFrames,
                                                     uint64_t{show::morphFrames} * show::morphFramePauseMs)},
    // The flash is the last screen write, after every pause but the fade's own.
    Chapter{"flash-fade", "The flash and fade",
            ShownAfterWrite(uint64_t{show::screenWrites} * ticksPerRefresh +
                            uint64_t{show::pausesBeforeFadeMs} * ticksPerMillisecond)},
    // The text mode returns as the show ends, within its last refresh.
    Chapter{"credit", "The credit line", show::defaultShowRefreshes},
};
static_assert(chapters.size() == emitterPhases + 4);

}  // namespace

std::span<const Chapter> ShowChapters() { return chapters; }

std::size_t ChapterAt(uint64_t refresh) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    if (chapters[i].firstRefresh <= refresh) at = i;
  }
  return at;
}

std::optional<std::size_t> ChapterNamed(std::string_view name) {
  for (std::size_t i = 0; i < chapters.size(); ++i) {
    if (chapters[i].name == name) return i;
  }
  return std::nullopt;
}

machine::Tick ChapterMoment(std::size_t chapter) {
  return chapter == 0 ? 0 : chapters.at(chapter).firstRefresh * ticksPerRefresh;
}

machine::Tick ChapterFrom(std::size_t chapter) {
  return chapter == 0 ? 0 : (chapters.at(chapter).firstRefresh - 1) * ticksPerRefresh + 1;
}

std::string ChapterLine(std::size_t chapter) {
  return "chapter " + std::to_string(chapter + 1) + "/" + std::to_string(chapters.size()) + ": " +
         std::string(chapters.at(chapter).title);
}

std::string ChapterTime(machine::Tick ticks) {
  const uint64_t hundredths = ticks / (machine::ticksPerSecond / 100);
  char text[32];
  std::snprintf(text, sizeof text, "%llu:%02llu.%02llu", static_cast<unsigned long long>(hundredths / 6000),
                static_cast<unsigned long long>(hundredths / 100 % 60),
                static_cast<unsigned long long>(hundredths % 100));
  return text;
}

}  // namespace host
