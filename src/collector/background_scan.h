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
    if (std::optional<std::optional<Finds>> report = scan_.take(); report && *report) {
      latest_ = std::move(**report);
    }
    return latest_;
  }

  /// Waits at most `patience` for a scan that runs to report.
  void wait(std::chrono::milliseconds patience) const { scan_.wait(patience); }

  /// Starts `job`, which must own all it uses, unless a scan is running or, while the finds are
  /// not `outdated`, one was started within the interval.
  template <class Job>
  void start_if_due(const Now& now, bool outdated, Job job) {
    const bool recent = started_ms_ && saturating_sub(now.steady_ms, *started_ms_) < INTERVAL_MS;
    if (scan_.running() || (recent && !outdated)) return;
    started_ms_ = now.steady_ms;
    scan_.start(std::move(job), std::optional<Finds>());
  }

 private:
  SingleJob<std::optional<Finds>> scan_;
  Finds latest_{};
  std::optional<std::uint64_t> started_ms_;
};

}  // namespace orvex
