#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include "base/background.h"
#include "base/numbers.h"
#include "base/time.h"

namespace orvex {

/// A slow search that is repeated off the tick's thread, one at a time, and never waited for.
template <class Finds>
class BackgroundScan {
 public:
  static constexpr std::uint64_t INTERVAL_MS = 60'000;

  /// What the last scan that succeeded has found.
  const Finds& latest() {
    for (std::optional<Finds>& report : reports_.drain()) {
      in_flight_ = false;
      if (report) latest_ = std::move(*report);
    }
    return latest_;
  }

  /// Waits at most `patience` for a scan that runs to report.
  void wait(std::chrono::milliseconds patience) const {
    if (in_flight_) reports_.wait_until(std::chrono::steady_clock::now() + patience);
  }

  /// Starts `job`, which must own all it uses, unless a scan is running or, while the finds are
  /// not `outdated`, one was started within the interval.
  template <class Job>
  void start_if_due(const Now& now, bool outdated, Job job) {
    const bool recent = started_ms_ && saturating_sub(now.steady_ms, *started_ms_) < INTERVAL_MS;
    if (in_flight_ || (recent && !outdated)) return;
    in_flight_ = true;
    started_ms_ = now.steady_ms;
    run_in_background(reports_, std::move(job), std::optional<Finds>());
  }

 private:
  Channel<std::optional<Finds>> reports_;
  Finds latest_{};
  std::optional<std::uint64_t> started_ms_;
  bool in_flight_ = false;
};

}  // namespace orvex
