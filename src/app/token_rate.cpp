#include "app/token_rate.h"

#include <algorithm>
#include <numeric>

#include "base/numbers.h"

namespace orvex {

void TokenRateHistory::push(double sample) {
  samples.push_back(sample);
  if (samples.size() > CAPACITY) samples.pop_front();
}

std::uint64_t TokenRateHistory::per_minute() const {
  const auto count = static_cast<std::ptrdiff_t>(std::min(samples.size(), RATE_WINDOW_SAMPLES));
  return to_count(std::accumulate(samples.end() - count, samples.end(), 0.0));
}

void TokenRateHistory::rotate() {
  if (!samples.empty()) std::rotate(samples.begin(), samples.begin() + 1, samples.end());
}

}  // namespace orvex
