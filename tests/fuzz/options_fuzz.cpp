// The command line's parsers under libFuzzer: the time of day, the speed, byte counts, seconds,
// frame sizes and the whole command line. The first byte chooses the parser, the rest is its
// text (for the command line, arguments separated by NUL bytes). Besides crashes and undefined
// behaviour, each parser's promise about its result is checked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/option_values.h"
#include "host/options.h"

namespace {

void Require(bool promise) {
  if (!promise) std::abort();
}

void ParseWholeCommandLine(const std::string& text) {
  std::vector<std::string> arguments = {"intro"};
  std::string::size_type start = 0;
  while (start <= text.size()) {
    const std::string::size_type end = std::min(text.find('\0', start), text.size());
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const host::ParseResult result = host::ParseCommandLine(static_cast<int>(arguments.size()), argv.data());
  // Options to run with, or an exit code: 0 after the help or the version, 2 for a bad command
  // line, 3 when the help could not be written.
  if (result.options) {
    Require(result.exitCode == 0);
    Require(result.options->machine.freeMemory <= (std::size_t{1} << 32));
    if (result.options->record) {
      const host::RecordingSpan& span = result.options->record->span;
      Require(!span.to || *span.to > span.from);
    }
  } else {
    Require(result.exitCode == 0 || result.exitCode == 2 || result.exitCode == 3);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0:
      if (const auto time = host::ParseTimeOfDay(text)) {
        Require(time->hours <= 23 && time->minutes <= 59 && time->seconds <= 59 && time->hundredths <= 99);
      }
      break;
    case 1:
      if (const auto ticks = host::ParseSpeed(text)) Require(*ticks <= machine::ticksPerSecond);
      break;
    case 2:
      if (const auto bytes = host::ParseBytes(text)) Require(*bytes <= (std::size_t{1} << 32));
      break;
    case 3:
      if (const auto ticks = host::ParseSeconds(text)) Require(*ticks <= 86400 * machine::ticksPerSecond);
      break;
    case 4:
      if (const auto frame = host::ParseFrameSize(text)) {
        for (const int length : {frame->width, frame->height}) Require(length >= 2 && length <= 8192 && length % 2 == 0);
      }
      break;
    default:
      ParseWholeCommandLine(text);
      break;
  }
  return 0;
}
