/*
 * Asks the terminal backends in turn to show a process and turns their outcomes into one result. A
 * backend that does not apply passes the process on, while a jump or a failure ends the search.
 */
#include "app/jump/jump.h"

#include <fmt/core.h>

#include <array>

#include "app/app.h"
#include "app/jump/cmux.h"
#include "app/jump/tmux.h"
#include "base/text.h"
#include "base/utf8.h"

namespace orvex {

JumpResult jump_with_backends(std::span<const JumpBackend* const> backends, Pid pid) {
  for (const JumpBackend* backend : backends) {
    const JumpOutcome outcome = backend->jump(pid);
    if (outcome.kind == JumpOutcome::Kind::Jumped) return {JumpResult::Kind::Jumped};
    if (outcome.kind == JumpOutcome::Kind::Failed) {
      return {JumpResult::Kind::Failed, fmt::format("{}: {}", backend->name(), outcome.message)};
    }
  }
  return {};
}

JumpResult jump_to_session(Pid pid) {
  const CmuxBackend cmux;
  const TmuxBackend tmux;
  // The order matters for a process that both could claim: when cmux fails, tmux is not tried.
  return jump_with_backends(std::array<const JumpBackend*, 2>{&cmux, &tmux}, pid);
}

std::string joined_output_lines(std::string_view output) {
  return join_lines(to_valid_utf8(output), next_nonempty_line, "; ");
}

JumpResult App::jump_to_selected() const {
  const AgentSession* session = selected_session();
  return session == nullptr ? JumpResult{} : jump_to_session(session->pid);
}

}  // namespace orvex
