// The two whole-screen effects drawn outside the Frame loop: the palette strip and the white flash.
#pragma once

// Draws 11 rows of the 256 palette indices straight into video memory, at the top left. The Frame
// is not touched. Called right after LoadGreyPalette.
void DrawPaletteStrip();

// Fills the whole Frame block, tail included, with 255 and copies its image to video memory. The
// Frame keeps the 255s until it is released. Called after the last morph frame and the hold.
void FlashWhite();
