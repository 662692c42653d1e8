// The show's chapters: the eight emitter phases by what each draws, the collapse, the cylinder,
// the flash and fade, the credit line; each with the refresh its first picture is shown at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "machine/clock.h"

namespace host {

struct Chapter {
  std::string_view name;   // "tunnel-sweep": lowercase, hyphenated, what --from takes
  std::string_view title;  // "The tunnel sweep": what the screen says
  uint64_t firstRefresh;   // the first refresh showing the chapter, at the default speed
};

// The chapters in the order the show runs them. Their refreshes are those of the default speed
// (each frame costs one refresh); at another speed the show reaches them at other refreshes.
std::span<const Chapter> ShowChapters();

// The chapter `refresh` is in: the last to begin at or before it (the first before any has begun).
std::size_t ChapterAt(uint64_t refresh);

// The chapter named `name`, if there is one.
std::optional<std::size_t> ChapterNamed(std::string_view name);

// The moment a chapter is listed at: its first refresh's start, and 0 for the first chapter, which
// takes in the moments of the start-up before its first frame.
machine::Tick ChapterMoment(std::size_t chapter);

// Where --from puts a start that is to show the chapter first: just after the refresh before its
// first began, so that its first refresh is the first shown; 0 for the first chapter. Never past
// the end: the credit line comes back within the show's last refresh.
machine::Tick ChapterFrom(std::size_t chapter);

// "chapter 3/12: The tunnel sweep".
std::string ChapterLine(std::size_t chapter);

// "1:02.04": minutes, seconds and hundredths (rounded down) of a moment, as a video's chapter list has it.
std::string ChapterTime(machine::Tick ticks);

}  // namespace host
