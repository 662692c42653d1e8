// What a name must be to take a whole file (host/files/new_file.h): checked before any work is
// done, so that a run never makes a file it cannot publish.
#pragma once

#include <filesystem>
#include <string_view>

#include "host/files/new_file.h"

namespace host::files {

// Throws HostError when `path` cannot take a file published by NewFile: a component longer than
// its folder allows, or the path or its temporary's beside it longer than the system takes;
// something at the name that is not a file or a link (never replaced, whatever `replace`); or,
// with Replace::Never, anything at the name ("'PATH' already exists" with `forceHint` after it).
void CheckPublishable(const std::filesystem::path& path, Replace replace, std::string_view forceHint = "");

}  // namespace host::files
