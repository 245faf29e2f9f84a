/*
 * Builds rollout lines in nested layers. rollout_record closes each record with its time, type and
 * line feed, event_record puts an event's type at the head of the payload, and the message, item
 * and quota builders add their members through it. Texts go through json_string, which brings its
 * own quotes, whereas record types, call ids and `more` are pasted in as they are and must already
 * fit into JSON.
 */
#include "support/codex_files.h"

#include <fmt/core.h>

#include "support/claude_files.h"

namespace orvex::test {

std::string rollout_record(std::string_view type, int second, std::string_view members) {
  // In fmt a doubled brace is a literal one, so members `"b":1` of type "a" end as
  // `"type":"a","payload":{"b":1}}` and a line feed.
  return fmt::format(R"({{{},"type":"{}","payload":{{{}}}}})", timestamp(second), type, members) +
         '\n';
}

std::string meta_record(const CodexMeta& meta) {
  // The time is a whole member, not just a value, and stands in the payload as well as in the
  // record around it.
  return rollout_record(
      "session_meta", meta.second,
      fmt::format(R"("id":{},"cwd":{},"originator":{},{}{})", json_string(meta.id),
                  json_string(meta.cwd), json_string(meta.originator), timestamp(meta.second),
                  meta.more));
}

std::string event_record(std::string_view type, int second, std::string_view more) {
  return rollout_record("event_msg", second, fmt::format(R"("type":"{}"{})", type, more));
}

std::string message_record(std::string_view type, std::string_view text, int second) {
  return event_record(type, second, R"(,"message":)" + json_string(text));
}

std::string item_record(std::string_view type, std::string_view text, int second) {
  return event_record(
      "item_completed", second,
      fmt::format(R"(,"item":{{"type":"{}","content":[{{"text":{}}}]}})", type, json_string(text)));
}

std::string quota_record(int percent, int second) {
  return event_record(
      "token_count", second,
      fmt::format(R"(,"rate_limits":{{"primary":{{"used_percent":{},"window_minutes":300}}}})",
                  percent));
}

std::string call_record(std::string_view id, std::string_view name, std::string_view arguments,
                        int second) {
  return rollout_record(
      "response_item", second,
      fmt::format(R"("type":"function_call","call_id":"{}","name":{},"arguments":{})", id,
                  json_string(name), json_string(arguments)));
}

std::string output_record(std::string_view id, std::string_view output, int second) {
  return rollout_record("response_item", second,
                        fmt::format(R"("type":"function_call_output","call_id":"{}","output":{})",
                                    id, json_string(output)));
}

}  // namespace orvex::test
