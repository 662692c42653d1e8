// The option values' parsers: exact formats, every field range-checked, and each refusal worded
// once.
#include "host/command_line/option_values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "host/command_line/decimal_number.h"
#include "host/player/chapters.h"
#include "host/quoted.h"

namespace host::command_line {

namespace {

// WxH (or WXH) as two whole numbers and nothing else; the ranges are the caller's.
std::optional<std::pair<int, int>> ParseWidthByHeight(std::string_view text) {
  // from_chars takes a leading minus sign but no plus or space, so "-2x720" passes here with a
  // width of -2 and the callers' lower bound must refuse it. A number too large for an int is an
  // error and gives nothing.
  int width = 0, height = 0;
  const char* const last = text.data() + text.size();
  const auto [afterWidth, widthError] = std::from_chars(text.data(), last, width);
  // The end is tested before the character is read: for "1280" afterWidth is already last, and
  // there is no separator to look at.
  if (widthError != std::errc() || afterWidth == last || (*afterWidth != 'x' && *afterWidth != 'X')) return std::nullopt;
  const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, last, height);
  // "1280x" fails because no digit follows the separator, "1280x720p" because text is left over.
  if (heightError != std::errc() || afterHeight != last) return std::nullopt;
  return std::pair{width, height};
}

// The match is exact and minds case: "4K" is no name here, and as it is no WxH either, the callers
// refuse it.
std::optional<Size> NamedSize(std::string_view text) {
  for (const SizeName& named : sizeNames) {
    if (text == named.name) return named.size;
  }
  return std::nullopt;
}

}  // namespace

Parsed<platform::TimeOfDay> ParseTimeOfDay(std::string_view text) {
  const Refusal refusal{Quoted(text) + " is not a time of day HH:MM:SS.hh"};
  // The length comes first because the fixed positions read here and in the loop exist only in a
  // text of 11 characters.
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return refusal;
  unsigned fields[4] = {};
  for (std::size_t field = 0; field < 4; ++field) {
    // A field is two digits and a separator, so the fields start at 0, 3, 6 and 9: in
    // "12:34:56.78" field 2 reads '5' and '6' and becomes 56.
    const char tens = text[field * 3];
    const char units = text[field * 3 + 1];
    if (tens < '0' || tens > '9' || units < '0' || units > '9') return refusal;
    fields[field] = static_cast<unsigned>((tens - '0') * 10 + (units - '0'));
  }
  const auto [hours, minutes, seconds, hundredths] = fields;
  // Hundredths need no check, since two digits cannot exceed 99.
  if (hours > 23 || minutes > 59 || seconds > 59) return refusal;
  return platform::TimeOfDay{static_cast<uint8_t>(hours), static_cast<uint8_t>(minutes),
                             static_cast<uint8_t>(seconds), static_cast<uint8_t>(hundredths)};
}

Parsed<machine::Tick> ParseSpeed(std::string_view text) {
  // Zero ticks a frame stands for no limit.
  if (text == "max") return machine::Tick{0};
  const std::optional<double> framesPerSecond = ParseDecimal(text);
  // The negated comparison also refuses a NaN, for which every ordering is false. Infinity would
  // pass it and divide to 0, the value of "max", so it is refused separately.
  if (!framesPerSecond || !(*framesPerSecond >= slowestFramesPerSecond) || !std::isfinite(*framesPerSecond)) {
    return Refusal{Quoted(text) + " is neither a number of frames a second of at least 1 nor max"};
  }
  // A rate turns into its period: 1 frame a second gives ticksPerSecond ticks, 2 give half as
  // many, rounded to the nearest tick.
  return static_cast<machine::Tick>(std::llround(static_cast<double>(machine::ticksPerSecond) / *framesPerSecond));
}

Parsed<std::size_t> ParseBytes(std::string_view text) {
  // The bound is itself accepted and needs 33 bits, hence the 64-bit type for both it and the
  // parsed number.
  constexpr uint64_t mostBytes = uint64_t{1} << 32;
  uint64_t bytes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || bytes > mostBytes) {
    return Refusal{Quoted(text) + " is not a number of bytes from 0 to 4294967296"};
  }
  return static_cast<std::size_t>(bytes);
}

Parsed<machine::Tick> ParseSeconds(std::string_view text) {
  const std::optional<double> seconds = ParseDecimal(text);
  // Written as a negation so that a NaN is refused; infinity fails the upper bound.
  if (!seconds || !(*seconds >= 0) || *seconds > 86400) {
    return Refusal{Quoted(text) + " is not a number of seconds from 0 to 86400"};
  }
  return static_cast<machine::Tick>(std::llround(*seconds * static_cast<double>(machine::ticksPerSecond)));
}

Parsed<machine::Tick> ParseFrom(std::string_view text, machine::Tick frameTicks) {
  if (const std::optional<std::size_t> chapter = ChapterNamed(text)) {
    // The resulting ticks are compared, not whether --speed was given: a speed that rounds to the
    // default frame time still allows names.
    if (frameTicks != machine::ticksPerRefresh) {
      return Refusal{"the chapters are placed at the default speed: with --speed, " + Quoted(text) +
                     " is not where it is; give seconds"};
    }
    return ChapterFrom(*chapter);
  }
  // The refusal from ParseSeconds is dropped for one that mentions chapters too.
  if (const Parsed<machine::Tick> seconds = ParseSeconds(text)) return seconds;
  return Refusal{Quoted(text) + " is neither a number of seconds from 0 to 86400 nor a chapter's name (--chapters lists them)"};
}

std::string SizeNamesText() {
  std::string text;
  for (const SizeName& named : sizeNames) {
    if (!text.empty()) text += ", ";
    text += named.name;
  }
  return text;
}

Parsed<FrameSize> ParseFrameSize(std::string_view text) {
  // A named size skips the check below, so each entry of sizeNames must itself be even and within
  // 8192.
  if (const std::optional<Size> named = NamedSize(text)) return FrameSize{named->width, named->height};
  const auto size = ParseWidthByHeight(text);
  auto fits = [](int length) { return length >= 2 && length <= 8192 && length % 2 == 0; };
  if (!size || !fits(size->first) || !fits(size->second)) {
    return Refusal{Quoted(text) + " is neither WxH with even sizes from 2 to 8192 nor one of " + SizeNamesText()};
  }
  return FrameSize{size->first, size->second};
}

// Unlike a video frame, a still may have odd sides: "641x481" is taken here and refused by
// ParseFrameSize.
Parsed<Size> ParsePictureSize(std::string_view text) {
  if (const std::optional<Size> named = NamedSize(text)) return *named;
  const auto size = ParseWidthByHeight(text);
  auto fits = [](int length) { return length >= 1 && length <= 8192; };
  if (!size || !fits(size->first) || !fits(size->second)) {
    return Refusal{Quoted(text) + " is neither WxH with sizes from 1 to 8192 nor one of " + SizeNamesText()};
  }
  return Size{size->first, size->second};
}

Parsed<int> ParseMonitor(std::string_view text) {
  int monitor = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), monitor);
  // The number is signed, so "-1" parses and is caught by the last test. Whether such a monitor
  // exists is not checked here.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || monitor < 0) {
    return Refusal{Quoted(text) + " is not a monitor's number, 0 the first"};
  }
  return monitor;
}

Parsed<std::string> ParseName(std::string_view text, Value kind) {
  if (text.empty()) return Refusal{kind == Value::Folder ? "the directory name is empty" : "the file name is empty"};
  return std::string(text);
}

std::vector<std::string_view> OfferedValues(const OptionDescription& option) {
  std::vector<std::string_view> names;
  if (option.id == Option::From) {
    for (const Chapter& chapter : ShowChapters()) names.push_back(chapter.name);
    return names;
  }
  // The values of --from and the two sizes are not words of a value name, so their lists come from
  // the tables the parsers use.
  if (option.id != Option::RecordSize && option.id != Option::PictureSize) return Choices(option);
  for (const SizeName& named : sizeNames) names.push_back(named.name);
  return names;
}

Parsed<Scale> ParseScale(std::string_view text) {
  // The order must follow the words of the option's value name, as they are matched by position
  // alone: swapping two entries would still compile but select the wrong scale.
  return ParseChoice(Option::Scale, text, std::array{Scale::nearest, Scale::sharp, Scale::crt});
}

Parsed<std::size_t> ParseChoice(Option option, std::string_view text) {
  const OptionDescription& description = Describe(option);
  const std::vector<std::string_view> choices = Choices(description);
  const auto found = std::find(choices.begin(), choices.end(), text);
  if (found == choices.end()) {
    if (choices.size() == 2) return Refusal{Quoted(text) + " is neither " + std::string(choices[0]) + " nor " + std::string(choices[1])};
    return Refusal{Quoted(text) + " is none of " + Alternatives(description)};
  }
  // The place counts from 0, so with "nearest|sharp|crt" the text "sharp" gives 1, which the
  // template overload uses to index its meanings.
  return static_cast<std::size_t>(found - choices.begin());
}

}  // namespace host::command_line
