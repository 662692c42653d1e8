// The runtime's heap: GetMem stops the program with run-time error 203 when the heap is short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <source_location>

inline constexpr uint8_t heapOverflowError = 203;

// A heap block of `bytes`; never returns when the heap cannot supply it.
uint8_t* GetMem(std::size_t bytes, std::source_location caller = std::source_location::current());

void FreeMem(uint8_t* block, std::size_t bytes);
