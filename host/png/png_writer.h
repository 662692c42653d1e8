// A small PNG writer for RGB pictures, on libpng.
#pragma once

#include <cstdio>
#include <filesystem>
#include <span>

#include "host/picture/dac_colours.h"

namespace host {

// Writes an 8-bit RGB PNG of width × height pixels (rows from the top) to an open file; throws
// host::HostError naming `path` when libpng or the file fails. The file stays open.
void WriteRgbPng(std::FILE* file, const std::filesystem::path& path, int width, int height,
                 std::span<const Rgb> pixels);

}  // namespace host
