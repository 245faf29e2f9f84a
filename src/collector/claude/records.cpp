/*
 * Answers three questions about a transcript record straight from its JSON, keeping no state.
 */
#include "collector/claude/records.h"

#include "base/time.h"
#include "collector/claude/message_text.h"

namespace orvex {

std::uint64_t record_time_ms(json::Value record) {
  return parse_rfc3339_ms(record["timestamp"].text()).value_or(0);
}

bool is_synthetic(json::Value message) { return message["model"].text() == "<synthetic>"; }

bool is_interruption(json::Value content) {
  constexpr std::string_view mark = "[Request interrupted by user";
  // The mark may open a later block as well as a plain string; its ending may vary.
  for (const json::Value block : content.items()) {
    if (text_block_text(block).value_or("").starts_with(mark)) return true;
  }
  return content.text().starts_with(mark);
}

}  // namespace orvex
