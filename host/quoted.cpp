// Escaping for messages: the C0 controls, DEL and the C1 controls as UTF-8 writes them (which
// some terminals obey as they obey ESC).
#include "host/quoted.h"

#include <algorithm>
#include <cstdint>

namespace host {

namespace {

void AppendHex(std::string& out, uint8_t byte) {
  constexpr char digits[] = "0123456789abcdef";
  out += "\\x";
  out += digits[byte >> 4];
  out += digits[byte & 0x0f];
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, since where char is signed a byte from 0x80 up would be negative, pass the `<
    // 0x20` test and break every accented letter into hex.
    const auto byte = static_cast<uint8_t>(text[i]);
    const bool c1 = byte == 0xc2 && i + 1 < text.size() && static_cast<uint8_t>(text[i + 1]) >= 0x80 &&
                    static_cast<uint8_t>(text[i + 1]) <= 0x9f;
    if (byte == 0x1b) {
      out += "\\e";
    } else if (byte < 0x20 || byte == 0x7f) {
      AppendHex(out, byte);
    } else if (c1) {
      AppendHex(out, byte);
      // Steps past the second byte, which the next round would otherwise append raw.
      AppendHex(out, static_cast<uint8_t>(text[++i]));
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string EscapedLines(std::string_view text) {
  std::string out;
  for (std::size_t start = 0; start <= text.size();) {
    // With no line break left, npos becomes the text's size: "a\nb" gives ends 1 and 3, and only
    // the first adds a break.
    const std::size_t end = std::min(text.find('\n', start), text.size());
    out += Escaped(text.substr(start, end - start));
    if (end < text.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

std::string Quoted(std::string_view text) {
  std::string out(1, '\'');
  out += Escaped(text);
  out += '\'';
  return out;
}

}  // namespace host
