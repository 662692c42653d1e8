// The Frame block and the two block moves that bring an image to video memory.
#include "display/frame.h"

#include <cstring>

#include "platform/display.h"
#include "platform/runtime.h"
#include "runtime/heap.h"
#include "runtime/processor_versions.h"

uint8_t* frame;

void AcquireFrame() {
  frame = GetMem(frameBlockSize);
  platform::FillMemory(frame, frameBlockSize, 0);
}

void ReleaseFrame() {
  FreeMem(frame, frameBlockSize);
  frame = nullptr;
}

// Each 4-byte group is read, cleared and written out in one step, so no separate clearing pass is
// made; memcpy moves the 32-bit words without breaking the aliasing rules.
PROCESSOR_VERSIONS void PresentFrame() {
  platform::ScreenWriteStarts();
  uint8_t* const image = frame;
  uint8_t* const screen = platform::VideoMemory();
  constexpr uint32_t zero = 0;
  for (std::size_t offset = 0; offset < frameImageSize; offset += 4) {
    uint32_t quad;
    std::memcpy(&quad, image + offset, 4);
    std::memcpy(image + offset, &zero, 4);
    std::memcpy(screen + offset, &quad, 4);
  }
  platform::ScreenWritten();
}

void CopyFrame(const uint8_t* source, uint8_t* destination) {
  for (std::size_t offset = 0; offset < frameImageSize; offset += 4) {
    uint32_t quad;
    std::memcpy(&quad, source + offset, 4);
    std::memcpy(destination + offset, &quad, 4);
  }
}
