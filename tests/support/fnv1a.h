// The 64-bit FNV-1a hash that the frame checks pin pictures with. A hash carries on from the one
// before it, so that hashing two byte runs in turn is hashing them joined (pixels, then palette).
#pragma once

#include <cstdint>
#include <span>

namespace harness {

inline constexpr uint64_t fnv1aOffsetBasis = 14695981039346656037ULL;

inline uint64_t Fnv1a(std::span<const uint8_t> bytes, uint64_t hash = fnv1aOffsetBasis) {
  for (const uint8_t byte : bytes) hash = (hash ^ byte) * 1099511628211ULL;
  return hash;
}

}  // namespace harness
