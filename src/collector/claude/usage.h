#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/json.h"

// Counting the tokens of a Claude Code transcript.
namespace orvex {

struct TokenCounts {
  std::uint64_t input = 0;
  std::uint64_t output = 0;
  std::uint64_t cache_read = 0;
  std::uint64_t cache_create = 0;

  /// All that the request sent, whether the cache had it or not. 0 past what one request could
  /// hold, so that a broken record neither fills the window nor tells of a larger one.
  std::uint64_t context() const;
  std::uint64_t total() const;
  bool operator==(const TokenCounts&) const = default;
};

struct UsageTotals {
  TokenCounts sums;
  /// The newest response that had usage.
  TokenCounts last;
  /// That response's, or what a compaction has left of it.
  std::uint64_t context_tokens = 0;
  std::uint64_t peak_context_tokens = 0;
  std::uint64_t responses_with_usage = 0;
  std::uint32_t compaction_count = 0;
  /// A compaction was recorded after that response, so the next one's drop is counted already.
  bool drop_announced = false;

  bool operator==(const UsageTotals&) const = default;
};

/// One response is written as a record per content block, each with the same message id and the
/// usage so far. The ledger counts it once, by its last record.
class UsageLedger {
 public:
  /// Takes an assistant record's message. True when it begins a response.
  bool add(json::Value message);
  /// Older versions do not say how many tokens are left.
  void add_compaction(std::optional<std::uint64_t> tokens_left);
  const UsageTotals& totals() const { return totals_; }

 private:
  std::string response_id_;
  UsageTotals before_response_;
  UsageTotals totals_;
};

}  // namespace orvex
