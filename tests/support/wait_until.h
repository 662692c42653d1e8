// Waiting in a test for something to happen, never for a time: the limit only bounds a failure.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace harness {

// A limit far above what the slowest condition takes on two busy cores under the sanitizers.
inline constexpr std::chrono::seconds eventLimit{30};

// Looks at `condition` until it holds (true) or `limit` has passed (false).
inline bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit = eventLimit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace harness
