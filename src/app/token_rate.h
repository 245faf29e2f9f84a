#pragma once

#include <cstdint>
#include <deque>

namespace orvex {

/// Tokens added per refresh, oldest first.
struct TokenRateHistory {
  static constexpr std::size_t CAPACITY = 200;
  /// A minute's worth of refreshes.
  static constexpr std::size_t RATE_WINDOW_SAMPLES = 30;

  std::deque<double> samples;

  void push(double sample);
  std::uint64_t per_minute() const;
  /// Moves the oldest sample to the back, which animates the demo.
  void rotate();
};

}  // namespace orvex
