// The one line a finished capture leaves on standard error: what it wrote, how much and how large.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace host::files {

// A file's size for a person: kilobytes or megabytes, as the file manager shows them ("812.3 kB").
std::string FileSizeText(std::uintmax_t bytes);

// "tarvolink: VERB PATH: WHAT, SIZE" on standard error, the path escaped as messages echo it; the
// size left out when it is not known.
void ReportWritten(std::string_view verb, const std::filesystem::path& path, std::string_view what,
                   std::optional<std::uintmax_t> bytes);

}  // namespace host::files
