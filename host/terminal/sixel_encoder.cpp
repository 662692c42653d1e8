// Sixel bands from stored rows: a repeated column is one run, so the work follows the stored size.
#include "host/terminal/sixel_encoder.h"

#include <algorithm>
#include <cstring>

#include "host/terminal/escape_text.h"

namespace host::terminal {

namespace {

// A run of one sixel character: "!n" with the character from four on, where it is shorter.
void AppendRun(std::string& out, char sixel, int count) {
  if (count <= 0) return;
  // "!3" and the character take three bytes, no fewer than the character three times; from four on
  // the short form wins.
  if (count < 4) {
    out.append(static_cast<std::size_t>(count), sixel);
    return;
  }
  out += '!';
  AppendNumber(out, count);
  out += sixel;
}

// Collects consecutive equal characters into runs.
class RunWriter {
 public:
  explicit RunWriter(std::string& out) : out_(out) {}
  // Characters are held back until a different one arrives, so the last run reaches the output
  // only through Flush.
  void Put(char sixel, int count) {
    if (sixel != pending_) {
      AppendRun(out_, pending_, count_);
      pending_ = sixel;
      count_ = 0;
    }
    count_ += count;
  }
  void Flush() {
    AppendRun(out_, pending_, count_);
    count_ = 0;
  }

 private:
  std::string& out_;
  char pending_ = '?';
  int count_ = 0;
};

// Six bits, the lowest for the top row of the band: 0 gives '?', which paints nothing and only
// moves on, and 63 gives '~', all six rows.
constexpr char SixelOf(unsigned bits) { return static_cast<char>(63 + bits); }

int SquaredDistance(Rgb a, Rgb b) {
  const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

}  // namespace

// A sixel colour component runs from 0 to 100. Both formulas round to the nearest percent, but
// from different scales: 128 has level 32 and becomes 51 if the table maps 32 to 128, and 50
// otherwise.
int SixelPercent(uint8_t component) {
  const int level = (component * 63 + 127) / 255;  // the 6-bit level this component came from, if it did
  if (sixBitToEightBit[static_cast<std::size_t>(level)] == component) return (level * 200 + 63) / 126;
  return (component * 200 + 255) / 510;
}

void SixelEncoder::ChooseRegisters(const PixelImage& image, int64_t paddingPixels) {
  // Four counts interleaved, so that runs of one index do not wait on one counter.
  std::array<std::array<int, 256>, 4> lanes{};
  const std::size_t size = image.indices.size();
  std::size_t p = 0;
  for (; p + 4 <= size; p += 4) {
    for (std::size_t lane = 0; lane < 4; ++lane) ++lanes[lane][image.indices[p + lane]];
  }
  // The last one to three pixels, when the size is no multiple of four.
  for (; p < size; ++p) ++lanes[0][image.indices[p]];
  std::array<int, 256> uses{};
  for (std::size_t index = 0; index < 256; ++index) uses[index] = lanes[0][index] + lanes[1][index] + lanes[2][index] + lanes[3][index];
  // The most used index becomes the background, which AppendBand paints as one run a band and
  // CollectHits leaves out. The more pixels it takes, the fewer hits remain. On a tie the lowest
  // index is taken.
  background_ = static_cast<uint8_t>(std::max_element(uses.begin(), uses.end()) - uses.begin());

  constexpr Rgb black{0, 0, 0};
  defined_.clear();
  // With a register for every index, the index is the register number, and only indices in use get
  // a colour definition.
  if (registers_ >= 256) {
    int unused = -1;
    for (int index = 0; index < 256; ++index) {
      registerOf_[static_cast<std::size_t>(index)] = static_cast<uint8_t>(index);
      if (uses[static_cast<std::size_t>(index)] > 0) {
        defined_.emplace_back(index, image.palette[static_cast<std::size_t>(index)]);
      } else if (unused < 0) {
        unused = index;
      }
    }
    // paddingRegister_ may keep an old value here, as Encode calls AppendPadding only when there
    // are padding pixels.
    if (paddingPixels == 0) return;
    // The padding: a black register of the image's, else one it leaves free, else its darkest.
    const auto darkest = std::min_element(defined_.begin(), defined_.end(), [](const auto& a, const auto& b) {
      return a.second.red + a.second.green + a.second.blue < b.second.red + b.second.green + b.second.blue;
    });
    // Only black has a component sum of 0, so if the image uses black at all, the darkest entry is
    // black and no separate search is needed.
    if (darkest != defined_.end() && darkest->second == black) {
      paddingRegister_ = darkest->first;
    } else if (unused >= 0) {
      // The free register has no colour yet, so it joins defined_ for AppendIntroducer to
      // announce.
      paddingRegister_ = unused;
      defined_.emplace_back(unused, black);
    } else {
      paddingRegister_ = darkest->first;
    }
    return;
  }
  // Fewer registers: one a colour, the most used colours first.
  std::vector<std::pair<Rgb, int>> colours;  // colour and its uses
  std::array<int, 256> colourOf{};
  for (int index = 0; index < 256; ++index) {
    if (uses[static_cast<std::size_t>(index)] == 0) continue;
    const Rgb colour = image.palette[static_cast<std::size_t>(index)];
    // Palette entries of equal colour share one register and add their uses, so duplicates do not
    // use up the few registers.
    const auto same = std::find_if(colours.begin(), colours.end(), [&](const auto& c) { return c.first == colour; });
    colourOf[static_cast<std::size_t>(index)] = static_cast<int>(same - colours.begin());
    if (same == colours.end()) {
      colours.emplace_back(colour, uses[static_cast<std::size_t>(index)]);
    } else {
      same->second += uses[static_cast<std::size_t>(index)];
    }
  }
  int paddingColour = -1;
  if (paddingPixels > 0) {  // black, as one more colour of the image
    const auto same = std::find_if(colours.begin(), colours.end(), [&](const auto& c) { return c.first == black; });
    paddingColour = static_cast<int>(same - colours.begin());
    if (same == colours.end()) {
      colours.emplace_back(black, 0);
    }
    // The cap leaves room in the int for the uses black already has.
    colours[static_cast<std::size_t>(paddingColour)].second += static_cast<int>(std::min<int64_t>(paddingPixels, 1 << 30));
  }
  std::vector<int> order(colours.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  // The stable sort keeps colours of equal use in palette order, with a padding black that the
  // image lacks last among its equals.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return colours[static_cast<std::size_t>(a)].second > colours[static_cast<std::size_t>(b)].second; });
  const std::size_t kept = std::min(order.size(), static_cast<std::size_t>(registers_));
  std::vector<int> registerOfColour(colours.size(), -1);
  for (std::size_t r = 0; r < kept; ++r) {
    // Registers are numbered from 0 in order of use, so defined_[r] describes register r; the
    // search below relies on that.
    registerOfColour[static_cast<std::size_t>(order[r])] = static_cast<int>(r);
    defined_.emplace_back(static_cast<int>(r), colours[static_cast<std::size_t>(order[r])].first);
  }
  for (std::size_t c = 0; c < colours.size(); ++c) {
    // A colour that got no register takes the nearest kept one. With 16 registers and 20 colours,
    // the four least used are replaced this way; on equal distance the lower register wins.
    if (registerOfColour[c] >= 0) continue;
    int nearest = 0;
    for (std::size_t r = 1; r < kept; ++r) {
      if (SquaredDistance(colours[c].first, defined_[r].second) < SquaredDistance(colours[c].first, defined_[static_cast<std::size_t>(nearest)].second)) {
        nearest = static_cast<int>(r);
      }
    }
    registerOfColour[c] = nearest;
  }
  for (int index = 0; index < 256; ++index) {
    registerOf_[static_cast<std::size_t>(index)] =
        uses[static_cast<std::size_t>(index)] > 0 ? static_cast<uint8_t>(registerOfColour[static_cast<std::size_t>(colourOf[static_cast<std::size_t>(index)])]) : 0;
  }
  // The padding black may itself have been replaced by the nearest kept colour.
  if (paddingColour >= 0) paddingRegister_ = registerOfColour[static_cast<std::size_t>(paddingColour)];
}

void SixelEncoder::Encode(const PixelImage& image, Size cover, std::string& out) {
  if (image.width <= 0 || image.height <= 0 || image.storedWidth <= 0) return;
  // A cover smaller than the image is raised to the image's size, so an empty cover means no
  // padding.
  const Size size{std::max(cover.width, image.width), std::max(cover.height, image.height)};
  const int64_t paddingPixels = int64_t{size.width} * size.height - int64_t{image.width} * image.height;
  // Has to run first: the introducer needs defined_, and the bands need registerOf_, background_
  // and paddingRegister_.
  ChooseRegisters(image, paddingPixels);
  columnStart_.resize(static_cast<std::size_t>(image.storedWidth));
  // The shown column where each stored column begins: repeats 2, 3, 2 start at 0, 2, 5. The loop
  // adds the repeat of x before x moves on.
  for (int x = 0, start = 0; x < image.storedWidth; start += image.columnRepeat[static_cast<std::size_t>(x)], ++x) {
    columnStart_[static_cast<std::size_t>(x)] = start;
  }
  AppendIntroducer(size, out);
  for (int top = 0; top < size.height; top += 6) {
    const int rows = std::min(6, size.height - top);
    // An image 100 high in a cover of 108 has four image rows in the band at 96 and none in the
    // band at 102, which is padding alone.
    const int imageRows = std::clamp(image.height - top, 0, rows);
    // Written before each later band and not after the last one, so the position never moves on
    // below the final band.
    if (top > 0) out += '-';
    if (imageRows > 0) {
      CollectHits(image, top, imageRows);
      AppendBand(image, imageRows, out);
    }
    if (paddingPixels > 0) AppendPadding(image.width, size.width, imageRows, rows, imageRows > 0, out);
  }
  out += "\x1b\\";
}

// The device control string's start, the image's size and its registers' colours.
void SixelEncoder::AppendIntroducer(Size size, std::string& out) const {
  // Pixel aspect from the raster attributes (1:1), pixels left unpainted keep what was there.
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, size.width);
  out += ';';
  AppendNumber(out, size.height);
  // Colours are defined once, ahead of the bands, which then select them by number alone. The 2
  // announces red, green and blue in percent.
  for (const auto& [number, colour] : defined_) {
    out += '#';
    AppendNumber(out, number);
    out += ";2;";
    AppendNumber(out, SixelPercent(colour.red));
    out += ';';
    AppendNumber(out, SixelPercent(colour.green));
    out += ';';
    AppendNumber(out, SixelPercent(colour.blue));
  }
}

void SixelEncoder::AppendPadding(int imageWidth, int coverWidth, int imageRows, int rows, bool bandStarted,
                                 std::string& out) const {
  // With six rows of which four are image, all is 63 and belowImage is 63 - 15 = 48, the two
  // lowest rows.
  const unsigned all = (1u << rows) - 1, belowImage = all & ~((1u << imageRows) - 1);
  const int right = coverWidth - imageWidth;
  if (belowImage == 0 && right <= 0) return;
  // '$' goes back to the band's left edge so that the padding is laid over the same rows; a band
  // without image rows is already there.
  if (bandStarted) out += '$';
  out += '#';
  AppendNumber(out, paddingRegister_);
  RunWriter runs(out);
  // Under a full band of image this is a run of '?', which only moves to the strip on the right.
  runs.Put(SixelOf(belowImage), imageWidth);
  if (right > 0) runs.Put(SixelOf(all), right);
  runs.Flush();
}

// hits_ for the band of `rows` rows from `top`, sorted by register and column.
void SixelEncoder::CollectHits(const PixelImage& image, int top, int rows) {
  // The band's stored rows, each once with the band's rows it fills (a grown picture repeats rows).
  std::array<std::pair<int, unsigned>, 6> sources;
  int sourceCount = 0;
  for (int i = 0; i < rows; ++i) {
    const int source = image.rowSource[static_cast<std::size_t>(top + i)];
    // Equal sources are neighbours in a grown picture, so comparing with the last entry is enough.
    // Sources 0, 0, 0, 1, 1, 1 become two entries with bits 7 and 56, and two rows are scanned
    // instead of six.
    if (sourceCount > 0 && sources[static_cast<std::size_t>(sourceCount) - 1].first == source) {
      sources[static_cast<std::size_t>(sourceCount) - 1].second |= 1u << i;
    } else {
      sources[static_cast<std::size_t>(sourceCount++)] = {source, 1u << i};
    }
  }
  const auto storedWidth = static_cast<std::size_t>(image.storedWidth);
  uint64_t backgroundWord;
  std::memset(&backgroundWord, background_, sizeof backgroundWord);
  hits_.clear();
  for (int s = 0; s < sourceCount; ++s) {
    const uint8_t* row =
        image.indices.data() + static_cast<std::size_t>(sources[static_cast<std::size_t>(s)].first) * storedWidth;
    const auto bits = static_cast<uint8_t>(sources[static_cast<std::size_t>(s)].second);
    std::size_t x = 0;
    while (x < storedWidth) {
      // Eight background pixels at a time.
      if (x + 8 <= storedWidth) {
        uint64_t word;
        std::memcpy(&word, row + x, sizeof word);
        // A word that is not all background moves on by one pixel only, and the test is tried
        // again from there.
        if (word == backgroundWord) {
          x += 8;
          continue;
        }
      }
      const uint8_t index = row[x];
      // Background pixels need no hit because AppendBand has already painted them, and a stored
      // column that is never shown has nothing to paint.
      if (index != background_ && image.columnRepeat[x] > 0) {
        // Register above, column in the low 16 bits, so one integer comparison sorts by register
        // and then from left to right: register 3, column 5 is 196,613. Stored columns must stay
        // below 65,536 to keep out of the register's bits.
        hits_.push_back(Hit{(uint32_t{registerOf_[index]} << 16) | static_cast<uint32_t>(x), bits});
      }
      ++x;
    }
  }
  // Equal keys, the same register and column from different stored rows, may end up in either
  // order; AppendBand joins their bits, so it makes no difference.
  std::sort(hits_.begin(), hits_.end(), [](const Hit& a, const Hit& b) { return a.key < b.key; });
}

// A band: the background's register across its whole width, then each other register's hits.
void SixelEncoder::AppendBand(const PixelImage& image, int rows, std::string& out) const {
  out += '#';
  AppendNumber(out, int{registerOf_[background_]});
  // The run also covers the places of the hits, which are painted over it afterwards, so the
  // background has to come first.
  AppendRun(out, SixelOf((1u << rows) - 1), image.width);
  // No step in the loop's head: the inner loop moves h to the first hit of the next register.
  for (std::size_t h = 0; h < hits_.size();) {
    const uint32_t reg = hits_[h].key >> 16;
    out += "$#";
    AppendNumber(out, static_cast<int>(reg));
    RunWriter runs(out);
    // Each register starts again at the left edge, after its '$'.
    int at = 0;  // shown column
    for (; h < hits_.size() && hits_[h].key >> 16 == reg; ++h) {
      const uint32_t column = hits_[h].key & 0xFFFF;
      // Hits with the same key follow each other and become one character: bits 7 and 56 give 63,
      // a full column.
      unsigned bits = hits_[h].bits;
      while (h + 1 < hits_.size() && hits_[h + 1].key == hits_[h].key) bits |= hits_[++h].bits;
      const int start = columnStart_[column];
      const int repeat = image.columnRepeat[column];
      // The gap since the last hit, as '?', leaves the background visible there. Columns after the
      // register's last hit are not written at all.
      runs.Put('?', start - at);
      runs.Put(SixelOf(bits), repeat);
      at = start + repeat;
    }
    runs.Flush();
  }
}

}  // namespace host::terminal
