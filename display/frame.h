// The Frame: the off-screen image the point field is plotted into, and its way to the screen.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint16_t screenWidth = 320;   // pixels per row
inline constexpr uint16_t screenHeight = 200;  // rows
inline constexpr std::size_t frameImageSize = 64000;  // bytes 0..63,999: the image
inline constexpr std::size_t frameBlockSize = 65000;  // the image and a 1,000-byte tail, never shown

extern uint8_t* frame;  // the Frame block from AcquireFrame to ReleaseFrame; pixel (x, y) at y × 320 + x

// Takes the 65,000-byte block from the heap and fills all of it with 0. Does not return when the
// heap is short (run-time error 203). Called once, at start-up, still in text mode.
void AcquireFrame();

// Returns the block to the heap. Called once, after the return to text mode.
void ReleaseFrame();

// Copies the image to video memory and clears it in the same pass, 4 bytes a step. Called once per
// emitter and morph frame.
void PresentFrame();

// Copies the 64,000 bytes of one image to another, 4 bytes a step; the source is left as it was.
void CopyFrame(const uint8_t* source, uint8_t* destination);
