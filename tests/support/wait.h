#pragma once

#include <chrono>
#include <thread>

namespace orvex::test {

/// Polls until `condition` holds; false when it never did. For other threads and processes only:
/// time rules are tested by handing in the clock.
template <class Condition>
bool eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace orvex::test
