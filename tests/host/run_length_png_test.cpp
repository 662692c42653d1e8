// The run-length PNG read back strictly: every chunk's CRC, the zlib stream inflated by zlib
// (which checks the Adler-32), each row unfiltered and equal to the picture's, over the runs,
// repeats and sizes that take the encoder's different paths.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

#include "host/host_error.h"
#include "host/png/run_length_png.h"

namespace {

// What ReadPng takes out of a file. `inflated` still has each row's leading filter byte, so a row
// is width + 1 bytes long.
struct Decoded {
  uint32_t width = 0, height = 0;
  std::vector<uint8_t> header;  // IHDR's last five bytes
  std::vector<uint8_t> palette, inflated;
};

// PNG stores its numbers with the high byte first: the bytes 0, 0, 1, 4 are 260. Four bytes must
// follow from `at`.
uint32_t Word(const std::vector<uint8_t>& bytes, std::size_t at) {
  return (uint32_t{bytes[at]} << 24) | (uint32_t{bytes[at + 1]} << 16) | (uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// Fails the test on a bad signature, CRC or zlib stream.
Decoded ReadPng(const std::vector<uint8_t>& png) {
  Decoded decoded;
  static constexpr uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  EXPECT_TRUE(png.size() > 8 && std::memcmp(png.data(), signature, 8) == 0);
  std::vector<uint8_t> idat;
  std::string last;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 12 bytes on top of
  // its data; with fewer than 12 left there is no further chunk.
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const uint32_t length = Word(png, at);
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4), png.begin() + static_cast<std::ptrdiff_t>(at + 8));
    EXPECT_LE(at + 12 + length, png.size());
    const uint8_t* data = png.data() + at + 8;
    // The CRC covers the type and the data but not the length, hence the start at `at + 4` and the
    // 4 added to the length.
    EXPECT_EQ(Word(png, at + 8 + length), crc32(0, png.data() + at + 4, length + 4)) << type;
    if (type == "IHDR") {
      decoded.width = Word(png, at + 8);
      decoded.height = Word(png, at + 12);
      decoded.header.assign(data + 8, data + 13);
    } else if (type == "PLTE") {
      decoded.palette.assign(data, data + length);
    } else if (type == "IDAT") {
      // One zlib stream may run across several IDAT chunks, so their data is joined before it is
      // inflated.
      idat.insert(idat.end(), data, data + length);
    }
    last = type;
    at += 12 + length;
  }
  EXPECT_EQ(last, "IEND");
  // One byte a pixel, and one filter byte before each row.
  uLongf size = (decoded.width + 1) * decoded.height;
  decoded.inflated.resize(size + 1);  // room for one byte too many, which must not come
  uLongf room = decoded.inflated.size();
  EXPECT_EQ(uncompress(decoded.inflated.data(), &room, idat.data(), static_cast<uLong>(idat.size())), Z_OK);
  // A stream one byte too long still gives Z_OK, thanks to the spare byte, and is caught here; a
  // longer one already fails above, having no room.
  EXPECT_EQ(room, size);
  decoded.inflated.resize(room);
  return decoded;
}

// A picture as the encoder takes it: stored column x is shown columnRepeat[x] times, and output
// row y is stored row rowSource[y]. The output is thus as wide as the repeats' sum and as high as
// rowSource is long.
struct RunCase {
  const char* name;
  int storedWidth;
  std::vector<int> columnRepeat;
  std::vector<uint8_t> storedRows;
  std::vector<int> rowSource;
};

// `stored` rows of `width`, each its own pattern of points on black.
std::vector<uint8_t> Points(int width, int stored) {
  std::vector<uint8_t> rows(static_cast<std::size_t>(width) * static_cast<std::size_t>(stored), 0);
  // A fixed seed gives the same points on each run, so a failure can be repeated.
  uint32_t noise = 99;
  for (uint8_t& index : rows) {
    noise = noise * 1103515245u + 12345u;
    // The top byte is below 40 for about 40 in 256 pixels, so roughly one in six gets a point and
    // black runs of many lengths lie between them.
    if ((noise >> 24) < 40) index = static_cast<uint8_t>(noise >> 8);
  }
  return rows;
}

std::vector<int> Same(int count, int value) { return std::vector<int>(static_cast<std::size_t>(count), value); }

std::vector<RunCase> Cases() {
  std::vector<int> ramp(256);
  std::iota(ramp.begin(), ramp.end(), 0);
  std::vector<uint8_t> allColours(256);
  std::iota(allColours.begin(), allColours.end(), 0);
  // Deflate's matches are 3 to 258 bytes long and reach back at most 32768. A row 516 wide is 517
  // zero bytes with its filter byte: one literal and 2 × 258. Widths 517 and 518 leave one or two
  // bytes over, too few for another match. Rows of 259 make copies of 260 = 258 + 2, and rows of
  // 40001 bytes lie too far back to be copied whole.
  return {
      {"PointsScaledUpAsTheTerminalShowsThem", 80, Same(80, 4), Points(80, 50), [] {
         // Each of the 50 stored rows four times, which with 80 columns of 4 makes 320 × 200.
         std::vector<int> rows;
         for (int y = 0; y < 50; ++y) rows.insert(rows.end(), 4, y);
         return rows;
       }()},
      {"RunsOfOneToFiveBytesBetweenBlack", 9, {1, 1, 2, 3, 4, 5, 1, 2, 1}, {0, 5, 0, 7, 0, 9, 9, 3, 3}, {0}},
      {"BlackRowsWhoseRunsEndOneOrTwoPastAMatch", 3, {172, 172, 172}, std::vector<uint8_t>(3, 0), {0, 0}},
      {"BlackRowOneWiderStill", 1, {517}, {0}, {0}},
      {"BlackRowTwoWiderStill", 1, {518}, {0}, {0}},
      {"EqualRowsFromDifferentStoredRowsAreOneCopy", 4, {3, 1, 2, 5}, {1, 2, 3, 4, 1, 2, 3, 4, 0, 0, 6, 0}, {0, 0, 1, 2, 2, 1, 0}},
      {"ARowCopyEndingTwoPastAMatch", 2, {258, 1}, {5, 9}, {0, 0}},
      {"ALongRepeatInManyMatches", 200, Same(200, 1), Points(200, 1), Same(300, 0)},
      {"RowsWiderThanTheWindowRepeatAsRuns", 2, {20000, 20000}, {3, 0}, {0, 0, 0}},
      {"OnePixelWideRowsRepeatAsRuns", 1, {1}, {7}, {0, 0, 0}},
      {"AColumnShownNoTimes", 3, {2, 0, 3}, {4, 8, 4}, {0, 0}},
      {"EveryIndexAsALiteral", 256, Same(256, 1), allColours, {0, 0}},
  };
}

class RunLengthPngCases : public testing::TestWithParam<RunCase> {};

TEST_P(RunLengthPngCases, InflatesToThePicturesRowsUnfiltered) {
  const RunCase& c = GetParam();
  std::vector<host::Rgb> palette(256);
  // The green value wraps at 256 and differs from red, so entries or channels out of order show
  // up; entry 9 has 9 × 7 = 63, checked below.
  for (unsigned i = 0; i < 256; ++i) palette[i] = host::Rgb{static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7), 200};
  std::vector<uint8_t> png{1, 2, 3};  // cleared first
  host::EncodeRunLengthPng(host::RepeatedPixelsImage{c.storedWidth, c.storedRows, c.columnRepeat, c.rowSource, palette}, png);

  const Decoded decoded = ReadPng(png);
  const auto width = static_cast<std::size_t>(std::accumulate(c.columnRepeat.begin(), c.columnRepeat.end(), 0));
  ASSERT_EQ(decoded.width, width);
  ASSERT_EQ(decoded.height, c.rowSource.size());
  // IHDR's tail: 8 bits a pixel, colour type 3 (palette), then deflate, the standard filter method
  // and no interlacing.
  EXPECT_EQ(decoded.header, (std::vector<uint8_t>{8, 3, 0, 0, 0}));
  ASSERT_EQ(decoded.palette.size(), 3 * palette.size());
  EXPECT_EQ(decoded.palette[3 * 9 + 1], 63);
  // An ASSERT, since the loop below reads width + 1 bytes for each row.
  ASSERT_EQ(decoded.inflated.size(), (width + 1) * c.rowSource.size());
  for (std::size_t y = 0; y < c.rowSource.size(); ++y) {
    std::vector<uint8_t> expected{0};  // no filter
    for (std::size_t x = 0; x < c.columnRepeat.size(); ++x) {
      // A repeat of 0 inserts nothing, so that column is missing from the expected row too.
      expected.insert(expected.end(), static_cast<std::size_t>(c.columnRepeat[x]),
                      c.storedRows[static_cast<std::size_t>(c.rowSource[y]) * static_cast<std::size_t>(c.storedWidth) + x]);
    }
    const auto row = decoded.inflated.begin() + static_cast<std::ptrdiff_t>(y * (width + 1));
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), row)) << "row " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(RunLengthPng, RunLengthPngCases, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<RunCase>& instance) { return std::string(instance.param.name); });

TEST(RunLengthPng, RefusesPicturesItCannotHold) {
  // Four stored bytes at width 2 are rows 0 and 1, so a row source of 2 is just past the end; at
  // width 3 they are one row and a byte over.
  const std::vector<host::Rgb> palette(2);
  const std::vector<uint8_t> rows{1, 2, 3, 4};
  const std::vector<int> repeats{1, 1}, negative{1, -1}, tooFew{1};
  const std::vector<int> inside{0, 1}, outside{0, 2}, none{};
  const host::RepeatedPixelsImage bad[] = {
      {2, rows, repeats, outside, palette},  // a row that is not stored
      {2, rows, tooFew, inside, palette},    // a column without its repeat
      {2, rows, negative, inside, palette},  // shown fewer than no times
      {3, rows, {}, inside, palette},        // stored rows that are not whole
      {2, rows, repeats, none, palette},     // no rows
      {2, rows, repeats, inside, {}},        // no colours
  };
  for (const host::RepeatedPixelsImage& image : bad) {
    std::vector<uint8_t> out;
    EXPECT_THROW(host::EncodeRunLengthPng(image, out), host::HostError);
  }
}

}  // namespace
