// The values the command line's options take, each parsed from its text alone: the time of day,
// the speed, byte counts, seconds, sizes, a monitor's number, a choice and a name. Each gives its
// value or says what is wrong with the text, echoing it ("'25:00' is not a time of day
// HH:MM:SS.hh"); the option's name is put before that by whoever reads the option. Shared by
// the command line, the web programs' settings and the fuzz target.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/command_line/option_table.h"
#include "host/picture/picture_placement.h"
#include "host/picture/scale.h"
#include "host/record/video_format.h"
#include "machine/clock.h"
#include "platform/runtime.h"

namespace host::command_line {

// What is wrong, in one line, or nothing.
using Problem = std::optional<std::string>;

// Why a text is no value of its kind: "'abc' is not a number of bytes from 0 to 4294967296".
struct Refusal {
  std::string why;
};

// A value, or the refusal of its text.
template <typename T>
class Parsed {
 public:
  Parsed(T value) : value_(std::move(value)) {}
  Parsed(Refusal refusal) : why_(std::move(refusal.why)) {}

  explicit operator bool() const { return value_.has_value(); }
  const T& operator*() const { return *value_; }
  const T* operator->() const { return &*value_; }
  const std::string& Why() const { return why_; }

 private:
  std::optional<T> value_;
  std::string why_;
};

// Slower than this, the 4,210 frames would take more than an hour and a run would look hung.
inline constexpr double slowestFramesPerSecond = 1.0;

// HH:MM:SS.hh, two digits a field, each field in range.
Parsed<platform::TimeOfDay> ParseTimeOfDay(std::string_view text);

// FPS as a number of at least slowestFramesPerSecond, or "max": the processor time of one frame
// in dot-clock ticks.
Parsed<machine::Tick> ParseSpeed(std::string_view text);

// A plain decimal count of bytes, up to 4 GiB.
Parsed<std::size_t> ParseBytes(std::string_view text);

// A number of seconds of virtual time, 0 to a day, as dot-clock ticks.
Parsed<machine::Tick> ParseSeconds(std::string_view text);

// Where --from starts: a number of seconds, or a chapter's name (ShowChapters), which stands for
// the moment its first refresh is shown from. The chapters are placed at the default speed, so a
// name is refused when `frameTicks` is another.
Parsed<machine::Tick> ParseFrom(std::string_view text, machine::Tick frameTicks);

// The 16:9 sizes by the names video sites and screens go by, which --record-size and
// --picture-size both take.
struct SizeName {
  std::string_view name;
  Size size;
};
inline constexpr std::array<SizeName, 5> sizeNames = {{
    {"720p", {1280, 720}}, {"1080p", {1920, 1080}}, {"1440p", {2560, 1440}}, {"2160p", {3840, 2160}}, {"4k", {3840, 2160}},
}};

// "720p, 1080p, 1440p, 2160p, 4k", for messages.
std::string SizeNamesText();

// WxH, both even (the 4:2:0 chroma of H.264 halves each) and at most 8192; or one of sizeNames.
Parsed<FrameSize> ParseFrameSize(std::string_view text);

// WxH, each from 1 to 8192, or one of sizeNames: a still picture's size.
Parsed<Size> ParsePictureSize(std::string_view text);

// A monitor's number, 0 the first.
Parsed<int> ParseMonitor(std::string_view text);

// A file's or a folder's name, which is anything but empty; `kind` says which (Value::File or
// Value::Folder).
Parsed<std::string> ParseName(std::string_view text, Value kind);

// The words a shell offers for the option's value: a choice's words, the frame sizes' names,
// the chapters' names for --from; nothing for a value of the user's own.
std::vector<std::string_view> OfferedValues(const OptionDescription& option);

// nearest, sharp or crt: --scale's words.
Parsed<Scale> ParseScale(std::string_view text);

// Which of a Choice option's words `text` is, as its place in the value name.
Parsed<std::size_t> ParseChoice(Option option, std::string_view text);

// The meaning of a Choice's word: `meanings` in the order of the value name's words.
template <typename T, std::size_t count>
Parsed<T> ParseChoice(Option option, std::string_view text, const std::array<T, count>& meanings) {
  const Parsed<std::size_t> index = ParseChoice(option, text);
  if (!index) return Refusal{index.Why()};
  return meanings.at(*index);
}

}  // namespace host::command_line
