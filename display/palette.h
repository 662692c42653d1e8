// The DAC palette: single entry writes, the retrace wait, the grey ramp and the fade to black.
#pragma once

#include <cstdint>

// Writes one DAC entry: the index, then red, green and blue (each 0..63). Every call writes its
// index afresh. Called by LoadGreyPalette and FadeOutWhite.
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

// Returns just after a vertical retrace ends: the one under way at the call, or the next one.
// Called by FadeOutWhite before each of its steps.
void WaitRetrace();

// Entry i := (i / 4, i / 4, i / 4): 64 grey levels, four neighbouring indices each. Called right
// after the switch to mode 13h.
void LoadGreyPalette();

// Fades entry 255 from white to black in 64 retrace-paced steps, 10 ms apart. Called right after
// the flash.
void FadeOutWhite();
