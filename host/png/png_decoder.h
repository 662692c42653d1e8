// A PNG decoder, on libpng's simplified reader: any PNG file as 8-bit RGBA.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace host {

// A decoded picture: rows from the top, one 0xAARRGGBB word a pixel, width words a row.
struct ArgbPicture {
  int width = 0, height = 0;
  std::vector<uint32_t> words;
};

// Reads and decodes the PNG file at `path`. Throws host::HostError naming the path with libpng's
// message when it cannot be read or is no PNG.
ArgbPicture DecodePngFile(const std::filesystem::path& path);

}  // namespace host
