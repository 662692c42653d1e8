// Sixel bands from stored rows: a repeated column is one run, so the work follows the stored size.
#include "host/terminal/sixel_encoder.h"

#include <algorithm>
#include <charconv>

namespace host::terminal {

namespace {

void AppendNumber(std::string& out, int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, result.ptr);
}

// A run of one sixel character: "!n" with the character from four on, where it is shorter.
void AppendRun(std::string& out, char sixel, int count) {
  if (count <= 0) return;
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

constexpr char SixelOf(unsigned bits) { return static_cast<char>(63 + bits); }

int SquaredDistance(Rgb a, Rgb b) {
  const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

}  // namespace

int SixelPercent(uint8_t component) {
  const int level = (component * 63 + 127) / 255;  // the 6-bit level this component came from, if it did
  if (sixBitToEightBit[static_cast<std::size_t>(level)] == component) return (level * 200 + 63) / 126;
  return (component * 200 + 255) / 510;
}

void SixelEncoder::ChooseRegisters(const PixelImage& image) {
  std::array<int, 256> uses{};
  for (const uint8_t index : image.indices) ++uses[index];
  defined_.clear();
  if (registers_ >= 256) {
    for (int index = 0; index < 256; ++index) {
      registerOf_[static_cast<std::size_t>(index)] = static_cast<uint8_t>(index);
      if (uses[static_cast<std::size_t>(index)] > 0) defined_.emplace_back(index, image.palette[static_cast<std::size_t>(index)]);
    }
    return;
  }
  // Fewer registers: one a colour, the most used colours first.
  std::vector<std::pair<Rgb, int>> colours;  // colour and its uses
  std::array<int, 256> colourOf{};
  for (int index = 0; index < 256; ++index) {
    if (uses[static_cast<std::size_t>(index)] == 0) continue;
    const Rgb colour = image.palette[static_cast<std::size_t>(index)];
    const auto same = std::find_if(colours.begin(), colours.end(), [&](const auto& c) { return c.first == colour; });
    colourOf[static_cast<std::size_t>(index)] = static_cast<int>(same - colours.begin());
    if (same == colours.end()) {
      colours.emplace_back(colour, uses[static_cast<std::size_t>(index)]);
    } else {
      same->second += uses[static_cast<std::size_t>(index)];
    }
  }
  std::vector<int> order(colours.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return colours[static_cast<std::size_t>(a)].second > colours[static_cast<std::size_t>(b)].second; });
  const std::size_t kept = std::min(order.size(), static_cast<std::size_t>(registers_));
  std::vector<int> registerOfColour(colours.size(), -1);
  for (std::size_t r = 0; r < kept; ++r) {
    registerOfColour[static_cast<std::size_t>(order[r])] = static_cast<int>(r);
    defined_.emplace_back(static_cast<int>(r), colours[static_cast<std::size_t>(order[r])].first);
  }
  for (std::size_t c = 0; c < colours.size(); ++c) {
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
}

void SixelEncoder::Encode(const PixelImage& image, std::string& out) {
  if (image.width <= 0 || image.height <= 0) return;
  ChooseRegisters(image);
  columnStart_.resize(static_cast<std::size_t>(image.storedWidth));
  for (int x = 0, start = 0; x < image.storedWidth; start += image.columnRepeat[static_cast<std::size_t>(x)], ++x) {
    columnStart_[static_cast<std::size_t>(x)] = start;
  }

  // Pixel aspect from the raster attributes (1:1), pixels left unpainted keep what was there.
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, image.width);
  out += ';';
  AppendNumber(out, image.height);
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

  const auto storedWidth = static_cast<std::size_t>(image.storedWidth);
  for (int top = 0; top < image.height; top += 6) {
    const int rows = std::min(6, image.height - top);
    const uint8_t* source[6];
    for (int i = 0; i < rows; ++i) {
      source[i] = image.indices.data() + static_cast<std::size_t>(image.rowSource[static_cast<std::size_t>(top + i)]) * storedWidth;
    }
    touched_.clear();
    for (std::size_t x = 0; x < storedWidth; ++x) {
      const int repeat = image.columnRepeat[x];
      if (repeat == 0) continue;
      for (int i = 0; i < rows; ++i) {
        const uint8_t reg = registerOf_[source[i][x]];
        std::vector<Entry>& list = entries_[reg];
        if (list.empty()) touched_.push_back(reg);
        if (list.empty() || list.back().column != x) {
          list.push_back(Entry{static_cast<uint16_t>(x), 0});
          coverage_[reg] += repeat;
        }
        list.back().bits = static_cast<uint8_t>(list.back().bits | (1u << i));
      }
    }
    if (touched_.empty()) continue;
    // The register that covers the most columns paints the whole band; the rest paint over it.
    const auto widest = std::max_element(touched_.begin(), touched_.end(), [&](int a, int b) {
      return coverage_[static_cast<std::size_t>(a)] < coverage_[static_cast<std::size_t>(b)];
    });
    std::iter_swap(touched_.begin(), widest);
    const char fullBand = SixelOf((1u << rows) - 1);
    bool first = true;
    for (const int reg : touched_) {
      std::vector<Entry>& list = entries_[static_cast<std::size_t>(reg)];
      if (!first) out += '$';
      out += '#';
      AppendNumber(out, reg);
      if (first) {
        AppendRun(out, fullBand, image.width);
      } else {
        RunWriter runs(out);
        int at = 0;  // shown column
        for (const Entry& entry : list) {
          const int start = columnStart_[entry.column];
          runs.Put('?', start - at);
          const int repeat = image.columnRepeat[entry.column];
          runs.Put(SixelOf(entry.bits), repeat);
          at = start + repeat;
        }
        runs.Flush();
      }
      first = false;
      list.clear();
      coverage_[static_cast<std::size_t>(reg)] = 0;
    }
    if (top + 6 < image.height) out += '-';
  }
  out += "\x1b\\";
}

}  // namespace host::terminal
