// Terminate and RunError: every ending of the program passes through here.
#include "runtime/exit.h"

#include <array>
#include <string>
#include <string_view>

#include "platform/runtime.h"
#include "runtime/break_vector.h"

namespace {

std::string Hex4(uint16_t value) {
  constexpr std::string_view digits = "0123456789ABCDEF";
  std::string text(4, '0');
  for (int i = 3; i >= 0; --i) {
    text[static_cast<std::size_t>(i)] = digits[value & 0xF];
    value = static_cast<uint16_t>(value >> 4);
  }
  return text;
}

// A 16-bit fold of the source file's own name, so that the segment stays the same wherever the
// tree was built.
uint16_t SegmentOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
  uint16_t hash = 0;
  for (const char c : path) hash = static_cast<uint16_t>(hash * 31u + static_cast<uint8_t>(c));
  return hash;
}

}  // namespace

void Terminate(uint8_t exitCode) {
  RestoreBreakVector();
  platform::ExitProcess(exitCode);
}

void RunError(uint8_t errorCode, std::source_location where) {
  RestoreBreakVector();
  const std::string message = "Runtime error " + std::to_string(errorCode) + " at " +
                              Hex4(SegmentOf(where.file_name())) + ":" +
                              Hex4(static_cast<uint16_t>(where.line())) + ".\r\n";
  platform::WriteStandardOutput(message);
  platform::ExitProcess(errorCode);
}
