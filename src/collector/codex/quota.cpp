/*
 * Picks the newest quota offered within a tick and, when it differs from the one settled before,
 * writes it to the cache file unless a newer record is there.
 */
#include "collector/codex/quota.h"

#include <utility>

#include "collector/rate_limits.h"

namespace orvex {

void CodexQuota::offer_rate_limits(const std::optional<RateLimitInfo>& record) {
  if (record && (!offered_ || record->updated_at > offered_->updated_at)) offered_ = record;
}

void CodexQuota::end_tick(const Now& now) {
  const bool changed = offered_ != settled_;
  settled_ = std::exchange(offered_, std::nullopt);
  if (!changed || !settled_ || !cache_path_) return;

  const auto cached_at = read_cache().value_or(RateLimitInfo{}).updated_at;
  // A cache time ahead of the clock does not count as newer, or it would keep out each record
  // until then.
  cache_is_newer_ =
      settled_->updated_at && cached_at > settled_->updated_at && cached_at <= now.unix_secs();
  if (!cache_is_newer_) write_codex_rate_limit_cache(*cache_path_, *settled_);
}

std::optional<RateLimitInfo> CodexQuota::current() const {
  return settled_ && !cache_is_newer_ ? settled_ : read_cache();
}

std::optional<RateLimitInfo> CodexQuota::read_cache() const {
  return cache_path_ ? read_rate_limit_file(*cache_path_, "codex") : std::nullopt;
}

}  // namespace orvex
