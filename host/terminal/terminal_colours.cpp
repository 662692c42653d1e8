// The xterm 256-colour table, the 16 text colours, and the nearest entry of each.
#include "host/terminal/terminal_colours.h"

#include <algorithm>
#include <array>

namespace host::terminal {

namespace {

constexpr std::array<int, 6> cubeLevels = {0, 95, 135, 175, 215, 255};
constexpr uint8_t cubeBlack = 16, firstGrey = 232;

// The nearest of the six cube levels to an 8-bit component.
int NearestCubeStep(int value) {
  int step = 0;
  while (step < 5 &&
         value > (cubeLevels[static_cast<std::size_t>(step)] + cubeLevels[static_cast<std::size_t>(step + 1)]) / 2) {
    ++step;
  }
  return step;
}

int SquaredDistance(Rgb a, Rgb b) {
  const int red = a.red - b.red, green = a.green - b.green, blue = a.blue - b.blue;
  return red * red + green * green + blue * blue;
}

}  // namespace

Rgb Xterm256Colour(uint8_t index) {
  if (index >= firstGrey) {
    const auto level = static_cast<uint8_t>(8 + 10 * (index - firstGrey));
    return Rgb{level, level, level};
  }
  const int cube = index < cubeBlack ? 0 : index - cubeBlack;
  return Rgb{static_cast<uint8_t>(cubeLevels[static_cast<std::size_t>(cube / 36)]),
             static_cast<uint8_t>(cubeLevels[static_cast<std::size_t>(cube / 6 % 6)]),
             static_cast<uint8_t>(cubeLevels[static_cast<std::size_t>(cube % 6)])};
}

uint8_t NearestXterm256(Rgb colour) {
  // The cube is a product of levels, so its nearest entry is the nearest level in each component;
  // the nearest grey is the one nearest the components' mean.
  const auto cubeIndex = static_cast<uint8_t>(cubeBlack + 36 * NearestCubeStep(colour.red) +
                                              6 * NearestCubeStep(colour.green) + NearestCubeStep(colour.blue));
  // Grey i is 8 + 10 × i: the nearest to the mean sum / 3 is round((sum − 24) / 30).
  const int sum = colour.red + colour.green + colour.blue;
  const int grey = sum < 9 ? 0 : std::min(23, (sum - 9) / 30);
  const auto greyIndex = static_cast<uint8_t>(firstGrey + grey);
  const uint8_t nearest = SquaredDistance(colour, Xterm256Colour(greyIndex)) < SquaredDistance(colour, Xterm256Colour(cubeIndex))
                              ? greyIndex
                              : cubeIndex;
  if (nearest == cubeBlack && colour != Rgb{0, 0, 0}) return firstGrey;
  return nearest;
}

Rgb Text16Colour(uint8_t index) {
  // Bit 0 red, bit 1 green, bit 2 blue, bit 3 bright; dark yellow is the VGA's brown.
  if (index == 3) return Rgb{170, 85, 0};
  const auto level = [index](int bit) {
    const bool on = (index & bit) != 0;
    if (index >= 8) return static_cast<uint8_t>(on ? 255 : 85);
    return static_cast<uint8_t>(on ? 170 : 0);
  };
  return Rgb{level(1), level(2), level(4)};
}

uint8_t NearestText16(Rgb colour) {
  const bool lit = colour != Rgb{0, 0, 0};
  uint8_t nearest = lit ? 1 : 0;
  for (uint8_t index = nearest; index < 16; ++index) {
    if (SquaredDistance(colour, Text16Colour(index)) < SquaredDistance(colour, Text16Colour(nearest))) nearest = index;
  }
  return nearest;
}

}  // namespace host::terminal
