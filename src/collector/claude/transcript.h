#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "collector/chat_tail.h"
#include "collector/claude/message_text.h"
#include "collector/claude/usage.h"
#include "io/json.h"
#include "model/session.h"

namespace orvex {

inline constexpr std::string_view NO_MODEL = "-";

/// What a Claude Code transcript says. Every list is bounded, however long the session runs.
struct TranscriptState {
  std::string model = std::string(NO_MODEL);
  /// Of the newest response; older versions record none.
  std::string effort;
  /// The newest response's last tool call, until the next response or an interruption.
  std::string task;
  std::string version;
  std::string git_branch;
  std::string first_prompt;
  std::string first_reply;
  std::vector<ChatMessage> chat_messages;
  std::vector<ToolCall> tool_calls;
  std::vector<FileAccess> file_audit;
  std::vector<std::uint64_t> context_history;
  std::vector<std::uint64_t> token_history;
  UsageTotals usage;
  std::uint32_t turn_count = 0;
  /// When `task` began. Unlike `tool_started_ms` it outlasts the call's result.
  std::uint64_t task_since_ms = 0;
  std::uint64_t tool_started_ms = 0;
  std::uint64_t thinking_since_ms = 0;

  bool operator==(const TranscriptState&) const = default;
};

/// The fold of a `FollowedFile` over a session's transcript.
class TranscriptFold {
 public:
  void apply(json::Value record);
  void end_pass();
  const TranscriptState& state() const { return state_; }

 private:
  void apply_user(json::Value record);
  void apply_assistant(json::Value record);
  void apply_response(json::Value record, json::Value message);
  void apply_system(json::Value record);
  void end_turn();
  void close_tool_calls(std::uint64_t time_ms);
  void record_usage();
  void add_tool_call(json::Value block);

  TranscriptState state_;
  UsageLedger ledger_;
  ChatTail chat_{claude_message_preview};
};

}  // namespace orvex
