// A picture as one image of the kitty graphics protocol: an indexed PNG that replaces the last one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/terminal/pixel_image.h"

namespace host::terminal {

// The image number this program's pictures use: each picture replaces the one before in place.
inline constexpr int kittyImageId = 1996;

// Writes images as kitty graphics commands, each an indexed PNG sent in base64 chunks, placed at
// the cursor moved `xOffset`, `yOffset` pixels into its cell, under the text, the cursor left where
// it is, and the terminal's answers suppressed (they would land on the command line).
class KittyEncoder {
 public:
  void Encode(const PixelImage& image, int xOffset, int yOffset, std::string& out);

 private:
  std::vector<uint8_t> png_;
};

// The command that deletes this program's image and frees its data.
inline constexpr std::string_view kittyRemoval = "\x1b_Ga=d,d=I,i=1996,q=2\x1b\\";

// Standard base64 (RFC 4648, with padding), appended to `out`.
void AppendBase64(std::span<const uint8_t> bytes, std::string& out);

}  // namespace host::terminal
