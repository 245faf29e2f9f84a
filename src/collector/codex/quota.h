#pragma once

#include <optional>

#include "base/time.h"
#include "base/types.h"
#include "model/rate_limit.h"

namespace orvex {

/// The newest quota record of the rollouts, kept in a cache file for when none tells it.
class CodexQuota {
 public:
  explicit CodexQuota(std::optional<Path> cache_path) : cache_path_(std::move(cache_path)) {}

  void offer_rate_limits(const std::optional<RateLimitInfo>& record);
  /// Settles on the newest record offered since the last call.
  void end_tick(const Now& now);
  std::optional<RateLimitInfo> current() const;

 private:
  std::optional<RateLimitInfo> read_cache() const;

  std::optional<Path> cache_path_;
  std::optional<RateLimitInfo> offered_;
  std::optional<RateLimitInfo> settled_;
  /// An idle session still tells the quota of its last turn, which a later session may outdate.
  bool cache_is_newer_ = false;
};

}  // namespace orvex
