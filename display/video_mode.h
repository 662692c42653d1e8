// SetVideoMode: the BIOS mode switch between the show's graphics mode and the text mode.
#pragma once

#include <cstdint>

// Mode 13h before the show, 03h after it; the BIOS clears the display memory.
void SetVideoMode(uint8_t mode);
