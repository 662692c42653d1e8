// Build tool: converts a gzipped 8 × 16 PSF1 console font with a Unicode table into the text
// screen's code page 437 font, a C++ source that defines host::textFont.
//
//   cp437_font FONT.psf.gz OUTPUT.cpp
//
// Each of the 256 codes takes the glyph the font's Unicode table gives its code point; a code
// point the font lacks gets the '?' glyph (code 00h, NUL, is blank as in every VGA font), and
// the output lists those codes in a comment.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int glyphHeight = 16;

// The Unicode code point of each code page 437 character, the graphic forms of 00h to 1Fh and 7Fh
// included (those are what the VGA's font shows for them).
constexpr std::array<char32_t, 256> cp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

using Glyph = std::array<uint8_t, glyphHeight>;

struct ConsoleFont {
  std::vector<Glyph> glyphs;
  std::map<char32_t, std::size_t> glyphOf;  // code point → glyph; the first glyph listing it wins
};

std::vector<uint8_t> ReadGzipFile(const std::string& path) {
  const std::unique_ptr<gzFile_s, int (*)(gzFile)> file(gzopen(path.c_str(), "rb"), gzclose);
  if (!file) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> bytes;
  std::array<uint8_t, 16384> chunk{};
  for (;;) {
    const int count = gzread(file.get(), chunk.data(), static_cast<unsigned>(chunk.size()));
    if (count < 0) throw std::runtime_error("cannot decompress " + path);
    if (count == 0) break;
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + count);
  }
  return bytes;
}

// PSF1: magic 36h 04h, a mode byte (1: 512 glyphs, 2: Unicode table), the glyph height; the
// glyphs, one byte a scan line; then per glyph 16-bit code points ending in FFFFh, where FFFEh
// starts combining sequences, which the text screen has no use for.
ConsoleFont ParsePsf1(const std::vector<uint8_t>& bytes, const std::string& path) {
  if (bytes.size() < 4 || bytes[0] != 0x36 || bytes[1] != 0x04) {
    throw std::runtime_error(path + " is not a PSF1 font");
  }
  const uint8_t mode = bytes[2];
  if (bytes[3] != glyphHeight) {
    throw std::runtime_error(path + " has glyphs " + std::to_string(bytes[3]) + " lines high, not 16");
  }
  if ((mode & 0x02) == 0) throw std::runtime_error(path + " has no Unicode table");
  const std::size_t glyphCount = (mode & 0x01) ? 512 : 256;
  std::size_t at = 4;
  if (bytes.size() < at + glyphCount * glyphHeight) throw std::runtime_error(path + " is truncated");

  ConsoleFont font;
  font.glyphs.resize(glyphCount);
  for (Glyph& glyph : font.glyphs) {
    for (uint8_t& line : glyph) line = bytes[at++];
  }
  for (std::size_t glyph = 0; glyph < glyphCount; ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (at + 2 > bytes.size()) throw std::runtime_error(path + ": the Unicode table is truncated");
      const char32_t value = static_cast<char32_t>(bytes[at] | (bytes[at + 1] << 8));
      at += 2;
      if (value == 0xFFFF) break;
      if (value == 0xFFFE) inSequence = true;
      if (!inSequence) font.glyphOf.emplace(value, glyph);
    }
  }
  return font;
}

std::string HexByte(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", value);
  return text;
}

std::string CodePointName(char32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

std::string GeneratedSource(const ConsoleFont& font, const std::string& fontPath) {
  const auto question = font.glyphOf.find(U'?');
  if (question == font.glyphOf.end()) throw std::runtime_error(fontPath + " has no '?' glyph");

  std::ostringstream out;
  std::vector<std::string> fallbacks;
  std::ostringstream table;
  for (unsigned code = 0; code < 256; ++code) {
    const char32_t codePoint = cp437[code];
    Glyph glyph{};
    if (const auto found = font.glyphOf.find(codePoint); found != font.glyphOf.end()) {
      glyph = font.glyphs[found->second];
    } else if (codePoint != 0) {
      glyph = font.glyphs[question->second];
      fallbacks.push_back(HexByte(code) + " (" + CodePointName(codePoint) + ")");
    }
    table << "    {{";
    for (int line = 0; line < glyphHeight; ++line) table << (line ? ", " : "") << HexByte(glyph[static_cast<std::size_t>(line)]);
    table << "}},  // " << HexByte(code) << ' ' << CodePointName(codePoint) << '\n';
  }

  out << "// Generated by cp437_font from " << fontPath << ": do not edit.\n";
  out << "// The code page 437 text font, one byte a scan line, bit 7 the leftmost pixel.\n";
  if (!fallbacks.empty()) {
    out << "// Not in the font, drawn as '?':";
    for (const std::string& fallback : fallbacks) out << ' ' << fallback;
    out << '\n';
  }
  out << "#include \"host/picture/text_font.h\"\n\n"
      << "namespace host {\n\n"
      << "const std::array<Glyph, 256> textFont = {{\n"
      << table.str() << "}};\n\n"
      << "}  // namespace host\n";
  return out.str();
}

// Writes beside the target and renames, so that a failed run never leaves a half-written source.
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  const std::filesystem::path partial = path.string() + ".partial";
  {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + partial.string());
  }
  std::filesystem::rename(partial, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: cp437_font FONT.psf.gz OUTPUT.cpp\n";
    return 2;
  }
  try {
    const std::string fontPath = argv[1];
    const ConsoleFont font = ParsePsf1(ReadGzipFile(fontPath), fontPath);
    WriteFile(argv[2], GeneratedSource(font, fontPath));
  } catch (const std::exception& error) {
    std::cerr << "cp437_font: " << error.what() << '\n';
    return 1;
  }
  return 0;
}
