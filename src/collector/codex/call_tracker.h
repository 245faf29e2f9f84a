#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/session.h"

namespace orvex {

/// Follows a rollout's tool calls from start to end. Times are Unix milliseconds, 0 for unknown.
class CallTracker {
 public:
  /// A call whose end is never recorded is forgotten once this many newer ones are open.
  static constexpr std::size_t MAX_OPEN_CALLS = 64;

  using Summarize = std::string (*)(std::string_view input);

  struct OpenCall {
    std::string id;
    std::string name;
    /// Summarised only when it is shown, which most calls of a long rollout never are.
    std::string input;
    Summarize summarize = nullptr;
    std::uint64_t started_ms = 0;
    /// Of its record among the first calls.
    std::optional<std::size_t> position;
    /// The command that runs on after this call has returned.
    std::optional<std::string> exec_session;
  };

  void open(OpenCall call);
  /// Ends the call unless its command runs on; ends that one too when the output reports its exit.
  void take_output(std::string_view id, std::string_view output, std::uint64_t time_ms);
  void close_pending_call(std::string_view id, std::uint64_t time_ms);
  void close_all(std::uint64_t time_ms);

  /// The first `MAX_TOOL_CALLS`.
  const std::vector<ToolCall>& tool_calls() const { return tool_calls_; }
  /// The name and summary of the newest open call; empty when none is open.
  std::string current_task() const;
  std::uint64_t earliest_pending_call_ms() const;

 private:
  using Calls = std::vector<OpenCall>;

  void close(Calls::iterator call, std::uint64_t time_ms);

  std::vector<ToolCall> tool_calls_;
  /// Oldest first.
  Calls open_calls_;
};

}  // namespace orvex
