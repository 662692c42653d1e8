// GetMem and FreeMem over the platform heap.
#include "runtime/heap.h"

#include "platform/runtime.h"
#include "runtime/exit.h"

// Wraps the platform heap so that callers need no null check: a failed request ends in RunError,
// located at the caller's line.
uint8_t* GetMem(std::size_t bytes, std::source_location caller) {
  uint8_t* block = platform::HeapAllocate(bytes);
  if (block == nullptr) RunError(heapOverflowError, caller);
  return block;
}

void FreeMem(uint8_t* block, std::size_t bytes) { platform::HeapRelease(block, bytes); }
