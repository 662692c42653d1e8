// The option values' parsers: exact formats, every field range-checked.
#include "host/option_values.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace host {

namespace {

// Turns option texts into typed values, or into an empty optional when a text is malformed or out
// of range, so callers word the error themselves. Speeds and seconds share one decimal reader and
// are then bounded and rounded to whole machine ticks. Byte counts and sizes go through
// std::from_chars, with its end pointer checked so that no trailing text slips through. The
// functions keep no state between calls and may be called in any order.
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A decimal number as std::from_chars reads one in general format ([-]digits[.digits][e[±]digits],
// no sign +, no blanks, no hex), the whole text and nothing else. Checked by hand and converted by
// strtod (correctly rounded, as from_chars is): the WebAssembly toolchain's libc++ has no
// from_chars for floating point, and both builds must take the same texts.
std::optional<double> ParseDecimal(const std::string& text) {
  // `at` is the scan position; each step below moves it past one part of the grammar, so it ends
  // at text.size() only if the whole text fits.
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') ++at;
  // Counts digits on both sides of the point together, so "5." and ".5" pass while "", "-" and "."
  // are refused.
  std::size_t digits = 0;
  while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // An exponent mark needs digits after it: strtod alone would read "1e+" as 1 and ignore the
    // rest.
    std::size_t exponentDigits = 0;
    while (at < text.size() && IsDigit(text[at])) ++at, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (at != text.size()) return std::nullopt;
  return std::strtod(text.c_str(), nullptr);
}

}  // namespace

std::optional<platform::TimeOfDay> ParseTimeOfDay(const std::string& text) {
  // The exact length comes first, since it keeps every fixed index here and in the loop within the
  // text.
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return std::nullopt;
  unsigned fields[4] = {};
  // Fields start every three characters, at 0, 3, 6 and 9: in "12:34:56.78" field 3 reads '7' and
  // '8' and becomes 78.
  for (std::size_t field = 0; field < 4; ++field) {
    const char tens = text[field * 3];
    const char units = text[field * 3 + 1];
    if (tens < '0' || tens > '9' || units < '0' || units > '9') return std::nullopt;
    fields[field] = static_cast<unsigned>((tens - '0') * 10 + (units - '0'));
  }
  const auto [hours, minutes, seconds, hundredths] = fields;
  // Hundredths need no check, as two digits cannot exceed 99.
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  return platform::TimeOfDay{static_cast<uint8_t>(hours), static_cast<uint8_t>(minutes),
                             static_cast<uint8_t>(seconds), static_cast<uint8_t>(hundredths)};
}

std::optional<machine::Tick> ParseSpeed(const std::string& text) {
  if (text == "max") return machine::Tick{0};
  const std::optional<double> parsed = ParseDecimal(text);
  if (!parsed) return std::nullopt;
  const double framesPerSecond = *parsed;
  // An overflowing text such as "1e999" becomes infinity, which passes the lower bound, hence the
  // isfinite test.
  if (!(framesPerSecond >= slowestFramesPerSecond) || !std::isfinite(framesPerSecond)) return std::nullopt;
  return static_cast<machine::Tick>(std::llround(static_cast<double>(machine::ticksPerSecond) / framesPerSecond));
}

std::optional<std::size_t> ParseBytes(const std::string& text) {
  constexpr uint64_t mostBytes = uint64_t{1} << 32;
  uint64_t bytes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  // A number too big for 64 bits is reported through `error`; "12k" stops at the k, short of the
  // end.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || bytes > mostBytes) {
    return std::nullopt;
  }
  return static_cast<std::size_t>(bytes);
}

std::optional<machine::Tick> ParseSeconds(const std::string& text) {
  const std::optional<double> parsed = ParseDecimal(text);
  if (!parsed) return std::nullopt;
  const double seconds = *parsed;
  // Infinity fails the upper bound, so llround gets only finite values.
  if (!(seconds >= 0) || seconds > 86400) return std::nullopt;
  return static_cast<machine::Tick>(std::llround(seconds * static_cast<double>(machine::ticksPerSecond)));
}

std::optional<FrameSize> ParseFrameSize(const std::string& text) {
  static constexpr std::pair<std::string_view, FrameSize> named[] = {
      {"720p", {1280, 720}}, {"1080p", {1920, 1080}}, {"1440p", {2560, 1440}}, {"2160p", {3840, 2160}}, {"4k", {3840, 2160}}};
  // Names go first, matched exactly; the WxH reader below would refuse "720p" at its p.
  for (const auto& [name, namedSize] : named) {
    if (text == name) return namedSize;
  }
  FrameSize size;
  const char* const last = text.data() + text.size();
  const auto [afterWidth, widthError] = std::from_chars(text.data(), last, size.width);
  // The end test must precede the dereference: a lone "1280" leaves afterWidth at `last`.
  if (widthError != std::errc() || afterWidth == last || (*afterWidth != 'x' && *afterWidth != 'X')) return std::nullopt;
  // With "1280x" the range is empty, which from_chars reports as an error.
  const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, last, size.height);
  if (heightError != std::errc() || afterHeight != last) return std::nullopt;
  for (const int length : {size.width, size.height}) {
    if (length < 2 || length > 8192 || length % 2 != 0) return std::nullopt;
  }
  return size;
}

std::optional<Size> ParsePictureSize(const std::string& text) {
  Size size;
  const char* const last = text.data() + text.size();
  const auto [afterWidth, widthError] = std::from_chars(text.data(), last, size.width);
  if (widthError != std::errc() || afterWidth == last || (*afterWidth != 'x' && *afterWidth != 'X')) return std::nullopt;
  const auto [afterHeight, heightError] = std::from_chars(afterWidth + 1, last, size.height);
  if (heightError != std::errc() || afterHeight != last) return std::nullopt;
  // Odd sizes are fine here, unlike in ParseFrameSize: 801x601 passes.
  if (size.width < 1 || size.width > 8192 || size.height < 1 || size.height > 8192) return std::nullopt;
  return size;
}

}  // namespace host
