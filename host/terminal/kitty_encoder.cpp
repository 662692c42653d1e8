// Kitty graphics commands: a run-length PNG of the shown indices, in chunks of at most 4,096 base64 bytes.
#include "host/terminal/kitty_encoder.h"

#include <algorithm>

#include "host/png/run_length_png.h"
#include "host/terminal/escape_text.h"

namespace host::terminal {

namespace {

constexpr std::size_t chunkBytes = 4096;  // the protocol's largest chunk of payload

}  // namespace

void AppendBase64(std::span<const uint8_t> bytes, std::string& out) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const uint32_t group = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
    const char quad[4] = {alphabet[group >> 18], alphabet[(group >> 12) & 63], alphabet[(group >> 6) & 63], alphabet[group & 63]};
    out.append(quad, 4);
  }
  if (i < bytes.size()) {
    const uint32_t group = (uint32_t{bytes[i]} << 16) | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0);
    out += alphabet[group >> 18];
    out += alphabet[(group >> 12) & 63];
    out += i + 1 < bytes.size() ? alphabet[(group >> 6) & 63] : '=';
    out += '=';
  }
}

void KittyEncoder::Encode(const PixelImage& image, int xOffset, int yOffset, std::string& out) {
  if (image.width <= 0 || image.height <= 0) return;
  EncodeRunLengthPng(RepeatedPixelsImage{image.storedWidth, image.indices, image.columnRepeat, image.rowSource, image.palette}, png_);

  std::string payload;
  payload.reserve((png_.size() + 2) / 3 * 4);
  AppendBase64(png_, payload);
  // The same image and placement numbers each time: the new picture replaces the old in place.
  // Under the text (z below 0), so that the lines the player writes in cells show over it.
  out += "\x1b_Ga=T,f=100,q=2,C=1,p=1,z=-1,i=";
  AppendNumber(out, kittyImageId);
  out += ",X=";
  AppendNumber(out, xOffset);
  out += ",Y=";
  AppendNumber(out, yOffset);
  for (std::size_t at = 0; at < payload.size() || at == 0; at += chunkBytes) {
    const std::size_t length = std::min(chunkBytes, payload.size() - at);
    if (at > 0) out += "\x1b_G";
    out += at + length < payload.size() ? (at > 0 ? "m=1;" : ",m=1;") : (at > 0 ? "m=0;" : ";");
    out.append(payload, at, length);
    out += "\x1b\\";
    if (payload.empty()) break;
  }
}

}  // namespace host::terminal
