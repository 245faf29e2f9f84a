/*
 * Adds up token usage per response, although a response may arrive as several records. The ledger
 * keeps a snapshot of the totals from before the current response and rebuilds the totals from it
 * with every record that has usage. Compactions are counted when announced, or else inferred from
 * a sharp drop in context and cache.
 */
#include "collector/claude/usage.h"

#include <algorithm>

#include "base/numbers.h"

namespace orvex {
namespace {

TokenCounts read_usage(json::Value usage) {
  const auto count = [&](std::string_view key) {
    return plausible_tokens(usage[key].u64()).value_or(0);
  };
  return {.input = count("input_tokens"),
          .output = count("output_tokens"),
          .cache_read = count("cache_read_input_tokens"),
          .cache_create = count("cache_creation_input_tokens")};
}

/// A compaction shrinks the context and, since it rewrites the conversation, loses the cache.
bool is_unannounced_compaction(const UsageTotals& before, const TokenCounts& usage) {
  if (before.drop_announced) return false;
  const std::uint64_t context = before.last.context();
  // Dividing first avoids overflow: 12,345 gives 8638 + 3 = 8641. A fall from 100,000 tokens with
  // 90,000 cached to 60,000 with 10,000 cached counts as a compaction.
  const std::uint64_t seven_tenths = context / 10 * 7 + context % 10 * 7 / 10;
  return usage.context() < seven_tenths && before.last.cache_read > 1000 &&
         usage.cache_read < before.last.cache_read / 5;
}

UsageTotals with_response(const UsageTotals& before, const TokenCounts& usage) {
  const TokenCounts& sums = before.sums;
  // Leaving out `drop_announced` resets it to false, so an announcement covers one response.
  return {
      .sums = {saturating_add(sums.input, usage.input), saturating_add(sums.output, usage.output),
               saturating_add(sums.cache_read, usage.cache_read),
               saturating_add(sums.cache_create, usage.cache_create)},
      .last = usage,
      .context_tokens = usage.context(),
      .peak_context_tokens = std::max(before.peak_context_tokens, usage.context()),
      .responses_with_usage = before.responses_with_usage + 1,
      .compaction_count =
          before.compaction_count + (is_unannounced_compaction(before, usage) ? 1 : 0)};
}

}  // namespace

std::uint64_t TokenCounts::context() const {
  return plausible_tokens(saturating_add(input, cache_read, cache_create)).value_or(0);
}

std::uint64_t TokenCounts::total() const {
  return saturating_add(input, cache_read, cache_create, output);
}

bool UsageLedger::add(json::Value message) {
  const std::string_view id = message["id"].text();
  // A message without an id cannot be matched to an earlier one, so it begins a response of its
  // own.
  const bool begins = id.empty() || id != response_id_;
  if (begins) {
    response_id_ = id;
    before_response_ = totals_;
  }
  if (const json::Value usage = message["usage"]; usage.is_object()) {
    // Starts from the snapshot, not from `totals_`: records reporting 10 and then 50 output tokens
    // add 50, not 60.
    totals_ = with_response(before_response_, read_usage(usage));
  }
  return begins;
}

void UsageLedger::add_compaction(std::optional<std::uint64_t> tokens_left) {
  // Forces the next record to take a fresh snapshot. With the old id it could rebuild the totals
  // from one that lacks this compaction.
  response_id_.clear();
  ++totals_.compaction_count;
  totals_.drop_announced = true;
  totals_.context_tokens = tokens_left.value_or(totals_.context_tokens);
}

}  // namespace orvex
