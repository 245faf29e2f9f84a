/*
 * Builds the session that is shown from a rollout's state and the processes behind it.
 * build_codex_session first drops open work that an earlier process left behind. build_session
 * then copies the fields, gathers the processes, derives the status from both and takes the task
 * text from the status, in that order.
 */
#include "collector/codex/session.h"

#include <algorithm>

#include "base/numbers.h"

namespace orvex {
namespace {

// The first match wins. Without a process nothing else counts, and a running call or busy child
// comes before an open turn, because calls run while the turn is still open.
SessionStatus derive_status(const RolloutState& rollout, const CodexProcessRef& process,
                            bool has_busy_child) {
  if (!process.pid) return SessionStatus::Unknown;
  // A run that resumes a session finds completed turns in its rollout.
  if (process.exec_mode && rollout.task_complete && !rollout.task_running) {
    return SessionStatus::Done;
  }
  if (has_busy_child || rollout.pending_call_since_ms != 0) return SessionStatus::Executing;
  return rollout.has_open_turn() ? SessionStatus::Thinking : SessionStatus::Waiting;
}

std::string_view task_text(const RolloutState& rollout, SessionStatus status) {
  if (!rollout.current_task.empty()) return rollout.current_task;
  switch (status) {
    case SessionStatus::Unknown: return "unknown";
    case SessionStatus::Done: return "finished";
    case SessionStatus::Waiting: return WAITING_TASK;
    // Executing gets here when only a child is busy and no call is open.
    default: return THINKING_TASK;
  }
}

AgentSession session_from_rollout(const RolloutState& rollout) {
  return {.session_id = rollout.session_id,
          .cwd = rollout.cwd,
          .project_name = project_name_of(rollout.cwd),
          .model = rollout.model,
          .effort = rollout.effort,
          .version = rollout.cli_version,
          .git_branch = rollout.git_branch,
          .token_history = rollout.token_history,
          .first_prompt = rollout.first_prompt,
          .chat_messages = rollout.chat_messages,
          .tool_calls = rollout.tool_calls,
          .agent_cli = AgentCli::Codex,
          .started_at_ms = rollout.started_at_ms,
          .context_percent = context_percent(rollout.context_tokens, rollout.model_context_window),
          .input_tokens = rollout.uncached_input_tokens,
          .output_tokens = rollout.output_tokens,
          .cache_read_tokens = rollout.cached_input_tokens,
          .context_window = rollout.model_context_window,
          .tool_started_ms = rollout.pending_call_since_ms,
          .thinking_since_ms = rollout.prompt_pending_since_ms,
          .turn_count = rollout.turn_count};
}

// Works on a copy, so the caller's rollout keeps what it says.
RolloutState with_nothing_open(RolloutState rollout) {
  rollout.task_running = rollout.turn_in_progress = false;
  rollout.prompt_pending_since_ms = rollout.pending_call_since_ms = 0;
  rollout.current_task.clear();
  for (ToolCall& call : rollout.tool_calls) {
    // A duration of 0 becomes 1 and one of 250 stays 250, so no call is left at zero.
    call.duration_ms = std::max<std::uint64_t>(call.duration_ms, 1);
  }
  return rollout;
}

AgentSession build_session(const RolloutState& rollout, const CodexProcessRef& process,
                           const ProcessSnapshot& snapshot) {
  AgentSession session = session_from_rollout(rollout);
  session.pid = process.pid.value_or(0);

  std::vector<Pid> family;
  if (process.cli_process) {
    session.mem_mb = snapshot.mem_mb(session.pid);
    family = descendants(session.pid, snapshot.children);
  }
  // Behind an app-server the family is empty up to here, and only the session's own commands go
  // in.
  family.insert(family.end(), process.served.begin(), process.served.end());
  session.children = child_processes(family, snapshot);
  session.status = derive_status(rollout, process, has_busy_descendant(family, snapshot));
  // The text depends on the status, which must be set by now.
  session.tasks.emplace_back(task_text(rollout, session.status));
  return session;
}

}  // namespace

bool is_left_by_earlier_process(const RolloutState& rollout, std::uint64_t runner_started_at_ms) {
  // With a runner started at 8000, work opened at 5000 is left over and work opened at 8000 is
  // not. A time of 0 tells nothing, so it never counts as left over.
  return rollout.last_opened_ms != 0 && rollout.last_opened_ms < runner_started_at_ms;
}

AgentSession build_codex_session(const RolloutState& rollout, const CodexProcessRef& process,
                                 const ProcessSnapshot& snapshot) {
  const bool has_open_work = rollout.has_open_turn() || !rollout.current_task.empty();
  // Without this, a turn cut off by a dead process would show as thinking for as long as its
  // successor sits idle. With nothing open the session is waiting, or done for a finished run
  // without a screen, unless a child is busy.
  return has_open_work && is_left_by_earlier_process(rollout, process.runner_started_at_ms)
             ? build_session(with_nothing_open(rollout), process, snapshot)
             : build_session(rollout, process, snapshot);
}

}  // namespace orvex
