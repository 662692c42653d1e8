// The values the command line's options take, each parsed from its text alone: the time of day,
// the speed, byte counts, seconds and frame sizes. Shared by the command line and its fuzz target.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "host/picture/picture_placement.h"
#include "host/record/video_format.h"
#include "machine/clock.h"
#include "platform/runtime.h"

namespace host {

// Slower than this, the 4,210 frames would take more than an hour and a run would look hung.
inline constexpr double slowestFramesPerSecond = 1.0;

// HH:MM:SS.hh, two digits a field, each field in range.
std::optional<platform::TimeOfDay> ParseTimeOfDay(const std::string& text);

// FPS as a number of at least slowestFramesPerSecond, or "max": the processor time of one frame
// in dot-clock ticks.
std::optional<machine::Tick> ParseSpeed(const std::string& text);

// A plain decimal count of bytes, up to 4 GiB.
std::optional<std::size_t> ParseBytes(const std::string& text);

// A number of seconds of virtual time, 0 to a day, as dot-clock ticks.
std::optional<machine::Tick> ParseSeconds(const std::string& text);

// WxH, both even (the 4:2:0 chroma of H.264 halves each) and at most 8192; or a video site's name
// for a 16:9 size (720p, 1080p, 1440p, 2160p, 4k).
std::optional<FrameSize> ParseFrameSize(const std::string& text);

// WxH, each from 1 to 8192: a still picture's size.
std::optional<Size> ParsePictureSize(const std::string& text);

}  // namespace host
