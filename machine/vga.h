// The VGA adapter: video memory, the DAC with its port state machine, the retrace status, the mode.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "machine/clock.h"
#include "machine/text_screen.h"

namespace machine {

inline constexpr std::size_t pixelCount = 64000;  // 320 × 200 in mode 13h

using DacPalette = std::array<uint8_t, 256 * 3>;  // red, green, blue of each entry, 6 bits each

class Vga {
 public:
  Vga();

  // The BIOS mode switch: 13h clears the pixel memory, 03h clears the text screen and homes the
  // cursor, unless bit 7 of the mode byte asks to keep the display memory. The DAC keeps its values.
  void SetMode(uint8_t mode);
  uint8_t Mode() const { return mode_; }
  bool InTextMode() const { return mode_ != 0x13; }

  // Port 3C8h: selects the entry the next three data writes fill, and restarts the component count.
  void WriteDacIndex(uint8_t index);
  // Port 3C9h: red, green, blue in turn (6 significant bits); after blue the index moves on by one.
  void WriteDacData(uint8_t value);

  // Port 3DAh at the given moment: bit 3 during vertical sync, bit 0 whenever the beam is blanked.
  // Inline: the fade's retrace waits read it some 280,000 times a show.
  static uint8_t InputStatus1(Tick now) {
    const Tick withinRefresh = now % ticksPerRefresh;
    const Tick line = withinRefresh / ticksPerLine;
    const Tick dot = withinRefresh % ticksPerLine;
    uint8_t status = 0;
    if (line >= retraceStartLine && line < retraceStartLine + retraceLines) status |= 0x08;
    if (line >= visibleLines || dot >= 640) status |= 0x01;
    return status;
  }

  uint8_t* Pixels() { return pixels_.data(); }
  std::span<const uint8_t, pixelCount> Pixels() const { return std::span<const uint8_t, pixelCount>(pixels_.data(), pixelCount); }
  const DacPalette& Dac() const { return dac_; }
  TextScreen& Text() { return text_; }
  const TextScreen& Text() const { return text_; }

 private:
  uint8_t mode_ = 0x03;
  // On a cache line: the present's vector moves then never straddle two lines.
  alignas(64) std::array<uint8_t, pixelCount> pixels_{};
  DacPalette dac_{};
  uint8_t dacIndex_ = 0;
  uint8_t dacComponent_ = 0;  // 0 red, 1 green, 2 blue
  TextScreen text_;
};

}  // namespace machine
