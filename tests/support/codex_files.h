#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"

// Codex's rollout records, written by hand. A record comes with its line feed, and is timed in
// seconds after `NOON`. `more` holds further members of its payload, each after a comma.
namespace orvex::test {

struct CodexMeta {
  std::string id = "thread-1";
  Path cwd = "/work/shop";
  int second = 0;
  std::string originator = "codex-tui";
  std::string more;
};
std::string meta_record(const CodexMeta& meta);

std::string event_record(std::string_view type, int second = 0, std::string_view more = "");
/// `type` is "user_message" or "agent_message".
std::string message_record(std::string_view type, std::string_view text, int second = 0);
/// `type` is "UserMessage" or "AgentMessage".
std::string item_record(std::string_view type, std::string_view text, int second = 0);
/// Reports this much of the five-hour quota as used.
std::string quota_record(int percent, int second = 0);

std::string call_record(std::string_view id, std::string_view name, std::string_view arguments,
                        int second = 0);
std::string output_record(std::string_view id, std::string_view output, int second = 0);

/// Any record, from the members of its payload.
std::string rollout_record(std::string_view type, int second, std::string_view members);

}  // namespace orvex::test
