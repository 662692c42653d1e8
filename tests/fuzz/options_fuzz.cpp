// The command line's parsers under libFuzzer: the time of day, the speed, byte counts, seconds,
// frame sizes, the whole command line and the settings file's lines. The first byte chooses the
// parser, the rest is its text (for the command line, arguments separated by NUL bytes). Besides crashes and undefined
// behaviour, each parser's promise about its result is checked, and every refusal is one line
// with no control character in it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <algorithm>
#include <string_view>

#include "host/command_line/command_line.h"
#include "host/command_line/option_values.h"
#include "host/command_line/settings_file.h"

namespace {

void Require(bool promise) {
  if (!promise) std::abort();
}

// What the user gave comes back escaped: a message holds no control character.
void RequirePrintable(const std::string& message) {
  Require(std::ranges::none_of(message, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }));
}

template <typename T>
void RequireRefusalPrintable(const host::command_line::Parsed<T>& parsed) {
  if (!parsed) RequirePrintable(parsed.Why());
}

void ParseWholeCommandLine(const std::string& text) {
  std::vector<std::string> arguments;
  std::string::size_type start = 0;
  while (start <= text.size()) {
    const std::string::size_type end = std::min(text.find('\0', start), text.size());
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const std::vector<std::string_view> words(arguments.begin(), arguments.end());
  const host::ParseResult result = host::ReadCommandLine(words);
  // Options to run with, or an exit code: 0 with the help or the version to print, 2 with the
  // message for a bad command line.
  if (result.options) {
    Require(result.exitCode == 0);
    Require(result.options->machine.freeMemory <= (std::size_t{1} << 32));
    if (result.options->record) {
      const host::RecordingSpan& span = result.options->record->span;
      Require(!span.to || *span.to > span.from);
    }
  } else if (result.exitCode == 0) {
    Require(!result.output.empty() && result.message.empty());
  } else {
    Require(result.exitCode == 2 && !result.message.empty());
    RequirePrintable(result.message);
  }
}

// The file's lines give settings the file may hold, or one line naming the file and the line.
void ReadSettingsLines(const std::string& text) {
  namespace command_line = host::command_line;
  const auto given = command_line::ReadSettingsText(
      text, "f.conf", [](command_line::Option option, const std::string& value) -> command_line::Problem {
        Require(command_line::InSettingsFile(option));
        if (value == "bad") return std::string(command_line::NameOf(option)) + ": 'bad' is refused";
        return std::nullopt;
      });
  if (!given) {
    Require(given.Why().starts_with("f.conf:"));
    RequirePrintable(given.Why());
    return;
  }
  for (const command_line::Option option : command_line::AllOptions()) {
    if (given->Has(option)) Require(command_line::InSettingsFile(option) && given->FromSettingsFile(option));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  namespace command_line = host::command_line;
  switch (data[0] % 7) {
    case 0:
      if (const auto time = command_line::ParseTimeOfDay(text)) {
        Require(time->hours <= 23 && time->minutes <= 59 && time->seconds <= 59 && time->hundredths <= 99);
      } else {
        RequireRefusalPrintable(time);
      }
      break;
    case 1:
      if (const auto ticks = command_line::ParseSpeed(text)) Require(*ticks <= machine::ticksPerSecond);
      else RequireRefusalPrintable(ticks);
      break;
    case 2:
      if (const auto bytes = command_line::ParseBytes(text)) Require(*bytes <= (std::size_t{1} << 32));
      else RequireRefusalPrintable(bytes);
      break;
    case 3:
      if (const auto ticks = command_line::ParseSeconds(text)) Require(*ticks <= 86400 * machine::ticksPerSecond);
      else RequireRefusalPrintable(ticks);
      break;
    case 4:
      if (const auto frame = command_line::ParseFrameSize(text)) {
        for (const int length : {frame->width, frame->height}) Require(length >= 2 && length <= 8192 && length % 2 == 0);
      } else {
        RequireRefusalPrintable(frame);
      }
      if (const auto picture = command_line::ParsePictureSize(text)) {
        for (const int length : {picture->width, picture->height}) Require(length >= 1 && length <= 8192);
      } else {
        RequireRefusalPrintable(picture);
      }
      break;
    case 6:
      ReadSettingsLines(text);
      break;
    default:
      ParseWholeCommandLine(text);
      break;
  }
  return 0;
}
