// Palette writes through the DAC ports and the two palette effects of the show.
#include "display/palette.h"

#include "platform/display.h"
#include "platform/runtime.h"

// Both effects send each colour as one index write and then three data writes, which the DAC takes
// in the order red, green, blue. The fade also polls the status port, so its entry changes just
// after a retrace.
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  platform::PortWrite(platform::dacWriteIndexPort, index);
  platform::PortWrite(platform::dacDataPort, red);
  platform::PortWrite(platform::dacDataPort, green);
  platform::PortWrite(platform::dacDataPort, blue);
}

void WaitRetrace() {
  while ((platform::PortRead(platform::inputStatus1Port) & platform::verticalRetraceBit) == 0) {
  }
  while ((platform::PortRead(platform::inputStatus1Port) & platform::verticalRetraceBit) != 0) {
  }
}

void LoadGreyPalette() {
  // The counter is 16 bits wide because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (uint16_t i = 0; i <= 255; ++i) {
    const auto level = static_cast<uint8_t>(i / 4);
    SetPaletteEntry(static_cast<uint8_t>(i), level, level, level);
  }
}

void FadeOutWhite() {
  for (uint8_t step = 0; step <= 63; ++step) {
    WaitRetrace();
    const auto level = static_cast<uint8_t>(63 - step);
    SetPaletteEntry(255, level, level, level);
    platform::DelayMs(10);
  }
}
