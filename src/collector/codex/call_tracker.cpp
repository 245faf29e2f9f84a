/*
 * Pairs tool calls with their outputs and writes durations into the list of first calls. Open
 * calls are kept apart from that list and point into it by position, so a call past the list's
 * limit is still followed. A command that outlives its "exec_command" call stays open until a
 * "write_stdin" output reports its exit, or until it is closed by id or with all the others.
 */
#include "collector/codex/call_tracker.h"

#include <algorithm>

#include "base/hygiene.h"
#include "base/numbers.h"
#include "collector/codex/message_text.h"

namespace orvex {
namespace {

ToolCall describe(const CallTracker::OpenCall& call) {
  return {.name = clean_name(call.name), .arg = call.summarize(call.input)};
}

}  // namespace

void CallTracker::open(OpenCall call) {
  // A repeated id replaces the older open call, so a lookup by id has one match at most.
  std::erase_if(open_calls_, [&](const OpenCall& other) { return other.id == call.id; });
  if (open_calls_.size() == MAX_OPEN_CALLS) open_calls_.erase(open_calls_.begin());
  if (tool_calls_.size() < MAX_TOOL_CALLS) {
    // The index stays valid because `tool_calls_` only grows.
    call.position = tool_calls_.size();
    tool_calls_.push_back(describe(call));
  }
  open_calls_.push_back(std::move(call));
}

void CallTracker::take_output(std::string_view id, std::string_view output, std::uint64_t time_ms) {
  const auto call = std::ranges::find(open_calls_, id, &OpenCall::id);
  if (call == open_calls_.end()) return;
  if (call->name == "exec_command") {
    call->exec_session = exec_session_id_from_output(output);
    if (call->exec_session) return;
  }
  const bool exited = call->name == "write_stdin" && output_reports_process_exit(output);
  // Read before `close` erases the call and its input.
  const auto session = exited ? write_stdin_session_id(call->input) : std::nullopt;
  close(call, time_ms);
  // Searched afresh, since the erasure invalidates iterators. Without the check, an empty
  // `session` would match the first open call that has no running command.
  if (session) close(std::ranges::find(open_calls_, session, &OpenCall::exec_session), time_ms);
}

void CallTracker::close_pending_call(std::string_view id, std::uint64_t time_ms) {
  close(std::ranges::find(open_calls_, id, &OpenCall::id), time_ms);
}

void CallTracker::close_all(std::uint64_t time_ms) {
  while (!open_calls_.empty()) close(open_calls_.end() - 1, time_ms);
}

// Accepts the end iterator, so callers can pass a failed search straight in. An unknown start time
// gives a duration of 1.
void CallTracker::close(Calls::iterator call, std::uint64_t time_ms) {
  if (call == open_calls_.end()) return;
  if (call->position) {
    const std::uint64_t took_ms =
        call->started_ms == 0 ? 0 : saturating_sub(time_ms, call->started_ms);
    // A duration of 0 stands for an open call.
    tool_calls_[*call->position].duration_ms = std::max<std::uint64_t>(took_ms, 1);
  }
  open_calls_.erase(call);
}

std::string CallTracker::current_task() const {
  if (open_calls_.empty()) return "";
  const ToolCall call = describe(open_calls_.back());
  return call.arg.empty() ? call.name : call.name + ' ' + call.arg;
}

std::uint64_t CallTracker::earliest_pending_call_ms() const {
  const auto earliest = std::ranges::min_element(open_calls_, {}, &OpenCall::started_ms);
  return earliest == open_calls_.end() ? 0 : earliest->started_ms;
}

}  // namespace orvex
