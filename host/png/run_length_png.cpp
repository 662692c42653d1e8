// The run-length PNG: signature, IHDR, PLTE, one IDAT holding a zlib stream (header, one deflate
// block of the fixed codes, Adler-32), IEND. zlib gives the CRCs and combines the checksums.
#include "host/png/run_length_png.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <string>

#include "host/host_error.h"

namespace host {

namespace {

// ---- PNG chunks ----

void AppendWord(std::vector<uint8_t>& out, uint32_t value) {
  const uint8_t bytes[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                            static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  out.insert(out.end(), bytes, bytes + 4);
}

// A chunk's length (filled in when it closes) and type; returns where it starts.
std::size_t OpenChunk(std::vector<uint8_t>& out, const char (&type)[5]) {
  const std::size_t start = out.size();
  AppendWord(out, 0);
  out.insert(out.end(), type, type + 4);
  return start;
}

// The length of the chunk opened at `start`, and its CRC over the type and data.
void CloseChunk(std::vector<uint8_t>& out, std::size_t start) {
  const auto length = static_cast<uint32_t>(out.size() - start - 8);
  for (std::size_t i = 0; i < 4; ++i) out[start + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
  AppendWord(out, static_cast<uint32_t>(crc32(0, out.data() + start + 4, static_cast<uInt>(length + 4))));
}

// ---- deflate's fixed codes (RFC 1951, 3.2.5 and 3.2.6) ----

constexpr int longestMatch = 258, shortestMatch = 3;
constexpr int farthestMatch = 32768;  // the window
constexpr int endOfBlock = 256;

// A code and its extra bits, in the order they are sent: deflate sends a Huffman code's first bit
// first, in the lowest bit, so the codes are stored reversed.
struct Code {
  uint32_t bits = 0;
  int length = 0;
};

constexpr uint32_t Reversed(uint32_t value, int length) {
  uint32_t reversed = 0;
  for (int i = 0; i < length; ++i) reversed |= ((value >> i) & 1u) << (length - 1 - i);
  return reversed;
}

constexpr Code FixedLiteralOrLength(uint32_t symbol) {
  if (symbol < 144) return {Reversed(0x30 + symbol, 8), 8};
  if (symbol < 256) return {Reversed(0x190 + symbol - 144, 9), 9};
  if (symbol < 280) return {Reversed(symbol - 256, 7), 7};
  return {Reversed(0xc0 + symbol - 280, 8), 8};
}

constexpr std::array<Code, 256> literals = [] {
  std::array<Code, 256> codes{};
  for (uint32_t value = 0; value < 256; ++value) codes[value] = FixedLiteralOrLength(value);
  return codes;
}();

constexpr std::array<int, 29> lengthBase{3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                         31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> lengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> distanceBase{1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                           193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> distanceExtra{0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Each match length's code with its extra bits.
constexpr std::array<Code, longestMatch + 1> lengths = [] {
  std::array<Code, longestMatch + 1> codes{};
  std::size_t symbol = 0;
  for (int length = shortestMatch; length <= longestMatch; ++length) {
    while (symbol + 1 < lengthBase.size() && lengthBase[symbol + 1] <= length) ++symbol;
    const Code code = FixedLiteralOrLength(257 + static_cast<uint32_t>(symbol));
    codes[static_cast<std::size_t>(length)] =
        Code{code.bits | (static_cast<uint32_t>(length - lengthBase[symbol]) << code.length), code.length + lengthExtra[symbol]};
  }
  return codes;
}();

// A distance's code with its extra bits (every distance code is 5 bits long).
Code DistanceCode(int distance) {
  std::size_t symbol = 0;
  while (symbol + 1 < distanceBase.size() && distanceBase[symbol + 1] <= distance) ++symbol;
  return Code{Reversed(static_cast<uint32_t>(symbol), 5) | (static_cast<uint32_t>(distance - distanceBase[symbol]) << 5),
              5 + distanceExtra[symbol]};
}

// Bits into bytes, first bit lowest, as deflate packs them; 32 at a time, through a buffer.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  BitWriter(const BitWriter&) = delete;
  BitWriter& operator=(const BitWriter&) = delete;
  ~BitWriter() { Flush(); }

  void Put(Code code) {  // at most 32 bits
    pending_ |= uint64_t{code.bits} << filled_;
    filled_ += code.length;
    if (filled_ >= 32) {
      if (used_ + 4 > buffer_.size()) Flush();
      for (int i = 0; i < 4; ++i, pending_ >>= 8) buffer_[used_++] = static_cast<uint8_t>(pending_);
      filled_ -= 32;
    }
  }
  void FinishBytes() {  // the last byte padded with zeros
    Flush();
    for (; filled_ > 0; filled_ -= std::min(filled_, 8), pending_ >>= 8) out_.push_back(static_cast<uint8_t>(pending_));
    filled_ = 0;
    pending_ = 0;
  }

 private:
  void Flush() {
    out_.insert(out_.end(), buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(used_));
    used_ = 0;
  }

  std::vector<uint8_t>& out_;
  std::array<uint8_t, 4096> buffer_;
  std::size_t used_ = 0;
  uint64_t pending_ = 0;
  int filled_ = 0;
};

// The deflate stream of the filtered rows, and their Adler-32 as they go.
class RunWriter {
 public:
  explicit RunWriter(std::vector<uint8_t>& out) : bits_(out) {
    bits_.Put(Code{0b011, 3});  // the last block, of the fixed codes
  }

  // `count` bytes of `value`, added to one row's checksum `rowSum`.
  void Run(uint8_t value, int64_t count, uLong& rowSum) {
    if (count <= 0) return;
    AddToSum(value, count, rowSum);
    if (last_ != value) {
      bits_.Put(literals[value]);
      last_ = value;
      --count;
    }
    Copy(count, oneBack);
  }

  // `count` bytes repeated from `distance` back (its code), all within the window; a tail of
  // fewer than shortestMatch only one byte back. The checksum is the caller's.
  void Copy(int64_t count, Code distance) {
    while (count >= shortestMatch) {
      int64_t length = std::min<int64_t>(count, longestMatch);
      if (count - length > 0 && count - length < shortestMatch) length = count - shortestMatch;
      bits_.Put(lengths[static_cast<std::size_t>(length)]);
      bits_.Put(distance);
      count -= length;
    }
    for (; count > 0; --count) bits_.Put(literals[static_cast<std::size_t>(last_)]);
  }

  void End() {
    bits_.Put(FixedLiteralOrLength(endOfBlock));
    bits_.FinishBytes();
  }

  static constexpr Code oneBack{0, 5};  // distance 1: code 0, no extra bits

 private:
  // Adler-32 over `count` bytes of `value` at once: each adds value to A, and B adds each new A.
  static void AddToSum(uint8_t value, int64_t count, uLong& sum) {
    constexpr uint64_t modulus = 65521;
    const auto n = static_cast<uint64_t>(count);
    uint64_t a = sum & 0xffff, b = sum >> 16;
    b = (b + n % modulus * a + (n * (n + 1) / 2) % modulus * value) % modulus;
    a = (a + n % modulus * value) % modulus;
    sum = static_cast<uLong>((b << 16) | a);
  }

  BitWriter bits_;
  int last_ = -1;  // the last byte written, once there is one
};

// The first column from `start` on whose index is not `value`, eight at a time (a picture of
// points on black is mostly long runs).
std::size_t RunEnd(const uint8_t* row, std::size_t start, std::size_t width, uint8_t value) {
  const uint64_t repeated = 0x0101010101010101u * value;
  std::size_t end = start;
  for (; end + 8 <= width; end += 8) {
    uint64_t word;
    std::memcpy(&word, row + end, 8);
    if (word != repeated) break;
  }
  while (end < width && row[end] == value) ++end;
  return end;
}

// The picture's width; throws when the image is malformed or too large for a PNG.
int64_t CheckedWidth(const RepeatedPixelsImage& image) {
  const auto storedWidth = static_cast<std::size_t>(std::max(image.storedWidth, 0));
  const std::size_t storedCount = storedWidth > 0 ? image.storedRows.size() / storedWidth : 0;
  const std::size_t height = image.rowSource.size();
  const bool repeatsFit = image.columnRepeat.size() == storedWidth &&
                          std::all_of(image.columnRepeat.begin(), image.columnRepeat.end(), [](int n) { return n >= 0; });
  const int64_t width = repeatsFit ? std::accumulate(image.columnRepeat.begin(), image.columnRepeat.end(), int64_t{0}) : 0;
  const bool rowsFit = storedWidth > 0 && image.storedRows.size() == storedCount * storedWidth &&
                       std::all_of(image.rowSource.begin(), image.rowSource.end(),
                                   [&](int row) { return row >= 0 && static_cast<std::size_t>(row) < storedCount; });
  if (!repeatsFit || !rowsFit || width <= 0 || width >= (int64_t{1} << 31) - 1 || height == 0 || height >= (std::size_t{1} << 31) ||
      image.palette.empty() || image.palette.size() > 256) {
    throw HostError("a PNG cannot hold " + std::to_string(height) + " rows of " + std::to_string(width) + " indices (" +
                    std::to_string(image.columnRepeat.size()) + " column repeats for " + std::to_string(storedWidth) +
                    " stored columns, " + std::to_string(image.storedRows.size()) + " stored bytes) with " +
                    std::to_string(image.palette.size()) + " colours");
  }
  return width;
}

// The signature, IHDR and PLTE, in place of what `out` held.
void StartFile(std::vector<uint8_t>& out, int64_t width, std::size_t height, std::span<const Rgb> palette) {
  static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  out.assign(signature, signature + 8);

  std::size_t chunk = OpenChunk(out, "IHDR");
  AppendWord(out, static_cast<uint32_t>(width));
  AppendWord(out, static_cast<uint32_t>(height));
  static constexpr uint8_t indexedFormat[5] = {8, 3, 0, 0, 0};  // 8-bit indices, deflate, adaptive filters, not interlaced
  out.insert(out.end(), indexedFormat, indexedFormat + 5);
  CloseChunk(out, chunk);

  chunk = OpenChunk(out, "PLTE");
  for (const Rgb colour : palette) out.insert(out.end(), {colour.red, colour.green, colour.blue});
  CloseChunk(out, chunk);
}

// One stored row, unfiltered, as runs: `columnStart` gives where each stored column starts in
// the picture. Returns the row's Adler-32.
uLong DeflateRow(RunWriter& writer, const uint8_t* row, std::size_t storedWidth, std::span<const int64_t> columnStart) {
  uLong rowSum = adler32(0, nullptr, 0);
  uint8_t value = 0;  // the filter byte (none) starts the row's first run
  int64_t length = 1;  // the run's bytes so far: the filter byte first
  for (std::size_t start = 0; start < storedWidth;) {
    const std::size_t end = RunEnd(row, start, storedWidth, row[start]);
    if (row[start] != value) {
      writer.Run(value, length, rowSum);
      value = row[start];
      length = 0;
    }
    length += columnStart[end] - columnStart[start];
    start = end;
  }
  writer.Run(value, length, rowSum);
  return rowSum;
}

// The zlib stream of the picture's rows into `out`, a row equal to the one above as one copy.
void DeflateRows(const RepeatedPixelsImage& image, int64_t width, std::vector<uint8_t>& out) {
  out.insert(out.end(), {0x78, 0x01});  // zlib: deflate with a 32 KiB window, fastest (the check makes it a multiple of 31)
  const auto storedWidth = static_cast<std::size_t>(image.storedWidth);
  const std::size_t height = image.rowSource.size();
  const auto rowBytes = static_cast<z_off_t>(width + 1);  // the filter byte first
  const auto storedRow = [&](std::size_t y) {
    return image.storedRows.data() + static_cast<std::size_t>(image.rowSource[y]) * storedWidth;
  };
  // Where each stored column starts in the picture: a run's length is a difference of two.
  std::vector<int64_t> columnStart(storedWidth + 1, 0);
  std::partial_sum(image.columnRepeat.begin(), image.columnRepeat.end(), columnStart.begin() + 1);
  uLong sum = adler32(0, nullptr, 0);
  {
    RunWriter writer(out);
    const uint8_t* above = nullptr;
    uLong aboveSum = 0;
    for (std::size_t y = 0; y < height; ++y) {
      const uint8_t* row = storedRow(y);
      if (above != nullptr && (above == row || std::memcmp(above, row, storedWidth) == 0) && rowBytes >= 3 &&
          rowBytes <= farthestMatch) {
        // The same as the row above: as many rows as repeat, one copy.
        std::size_t repeats = 1;
        while (y + repeats < height) {
          const uint8_t* next = storedRow(y + repeats);
          if (next != row && std::memcmp(next, row, storedWidth) != 0) break;
          ++repeats;
        }
        writer.Copy(static_cast<int64_t>(repeats) * rowBytes, DistanceCode(static_cast<int>(rowBytes)));
        for (std::size_t i = 0; i < repeats; ++i) sum = adler32_combine(sum, aboveSum, rowBytes);
        y += repeats - 1;
        continue;
      }
      const uLong rowSum = DeflateRow(writer, row, storedWidth, columnStart);
      sum = adler32_combine(sum, rowSum, rowBytes);
      above = row;
      aboveSum = rowSum;
    }
    writer.End();
  }
  AppendWord(out, static_cast<uint32_t>(sum));
}

}  // namespace

void EncodeRunLengthPng(const RepeatedPixelsImage& image, std::vector<uint8_t>& out) {
  const int64_t width = CheckedWidth(image);
  StartFile(out, width, image.rowSource.size(), image.palette);
  std::size_t chunk = OpenChunk(out, "IDAT");
  DeflateRows(image, width, out);
  CloseChunk(out, chunk);
  chunk = OpenChunk(out, "IEND");
  CloseChunk(out, chunk);
}

}  // namespace host
