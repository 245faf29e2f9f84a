#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "collector/chat_tail.h"
#include "collector/codex/call_tracker.h"
#include "collector/codex/message_text.h"
#include "io/json.h"
#include "model/rate_limit.h"
#include "model/session.h"

namespace orvex {

/// What a Codex rollout says. Every list is bounded, however long the session runs.
struct RolloutState {
  /// Empty in a file that is no rollout.
  std::string session_id;
  /// Raw.
  Path cwd;
  /// The program that began the session.
  std::string originator;
  /// How it was begun: "cli", "exec", "mcp", "subagent" or another word.
  std::string source;
  std::string cli_version;
  std::string git_branch;
  std::uint64_t started_at_ms = 0;
  std::string model = "-";
  std::string effort;
  std::uint64_t model_context_window = 0;
  std::uint64_t uncached_input_tokens = 0;
  std::uint64_t output_tokens = 0;
  std::uint64_t cached_input_tokens = 0;
  std::uint64_t context_tokens = 0;
  std::vector<std::uint64_t> token_history;
  std::uint32_t turn_count = 0;
  /// A prompt has had neither a reply nor a call yet.
  bool turn_in_progress = false;
  std::uint64_t prompt_pending_since_ms = 0;
  /// A turn has started and has neither completed nor been aborted.
  bool task_running = false;
  /// When the newest turn started; 0 when none has.
  std::uint64_t task_started_ms = 0;
  /// When a turn, a prompt or a call was last begun.
  std::uint64_t last_opened_ms = 0;
  /// Some turn has completed.
  bool task_complete = false;
  std::string first_prompt;
  std::vector<ChatMessage> chat_messages;
  std::vector<ToolCall> tool_calls;
  /// The newest call that is still open.
  std::string current_task;
  std::uint64_t pending_call_since_ms = 0;
  std::optional<RateLimitInfo> rate_limits;

  bool has_open_turn() const { return task_running || turn_in_progress; }
  bool is_desktop() const { return originator == "Codex Desktop"; }
  bool operator==(const RolloutState&) const = default;
};

/// The fold of a `FollowedFile` over a rollout.
class RolloutFold {
 public:
  void apply(json::Value record);
  void end_pass();
  const RolloutState& state() const { return state_; }

 private:
  /// Older versions write a message as an event of its own, newer ones as a completed item.
  enum class MessageForm : std::uint8_t { Event, Item };

  struct MessageMark {
    MessageForm form;
    ChatRole role;
    std::size_t text_hash;
  };

  void apply_event(json::Value record, json::Value payload);
  void apply_completed_item(json::Value record, json::Value item);
  void apply_message(json::Value record, MessageForm form, ChatRole role, std::string_view text);
  void apply_response_item(json::Value record, json::Value payload);
  void apply_call(json::Value record, json::Value payload, std::string_view input,
                  CallTracker::Summarize summarize);
  void end_prompt();
  void end_turn(std::uint64_t time_ms);

  RolloutState state_;
  CallTracker calls_;
  ChatTail chat_{codex_message_preview};
  /// A fork goes on with a copy of its parent's rollout, the parent's identity included.
  bool is_fork_ = false;
  /// The newest message, until it has been met in its other form too.
  std::optional<MessageMark> last_message_;
};

}  // namespace orvex
