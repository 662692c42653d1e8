// The capture's closing line, the same for the picture, the frames and the recording.
#include "host/files/written_report.h"

#include <cstdio>

#include "host/program_name.h"
#include "host/quoted.h"

namespace host::files {

// Formats a byte count in decimal units and builds the whole closing line in one string, so that
// standard error gets it in a single call.
std::string FileSizeText(std::uintmax_t bytes) {
  char text[32];
  // Units are powers of ten: 812,345 bytes give "812.3 kB", 1,000,000 give "1.0 MB".
  if (bytes < 1'000'000) {
    std::snprintf(text, sizeof text, "%.1f kB", static_cast<double>(bytes) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  }
  return text;
}

void ReportWritten(std::string_view verb, const std::filesystem::path& path, std::string_view what,
                   std::optional<std::uintmax_t> bytes) {
  std::string line = std::string(programName) + ": " + std::string(verb) + " " + Escaped(path.native()) + ": " +
                     std::string(what);
  // Presence is tested, not value: a known size of zero still prints.
  if (bytes) line += ", " + FileSizeText(*bytes);
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

}  // namespace host::files
