#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/time.h"

namespace orvex {

/// One agent's quota. Percentages are of the window used and not clamped; times are Unix seconds.
struct RateLimitInfo {
  /// The agent's name.
  std::string source;
  std::optional<double> five_hour_pct;
  std::optional<std::uint64_t> five_hour_resets_at;
  std::optional<std::uint64_t> five_hour_window_minutes;
  std::optional<double> seven_day_pct;
  std::optional<std::uint64_t> seven_day_resets_at;
  std::optional<std::uint64_t> seven_day_window_minutes;
  std::optional<std::uint64_t> updated_at;
  /// The `config_root` of the sessions that it is about; empty for all of the agent's.
  std::string config_root;

  bool operator==(const RateLimitInfo&) const = default;
};

/// Whether a window's known reset time has passed, so that its percentage no longer holds. A record
/// stays as it is until the agent's next reply, which may be long after.
inline bool has_reset(std::optional<std::uint64_t> resets_at, const Now& now) {
  return resets_at.value_or(0) != 0 && resets_at <= now.unix_secs();
}

}  // namespace orvex
