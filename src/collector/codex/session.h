#pragma once

#include <optional>
#include <vector>

#include "collector/codex/rollout.h"
#include "collector/process.h"

namespace orvex {

/// What is known of the processes behind a rollout.
struct CodexProcessRef {
  /// Absent for a Codex Desktop session whose app-server was not found.
  std::optional<Pid> pid;
  /// A terminal, and not an app-server, whose memory and descendants are not one session's.
  bool cli_process = false;
  bool exec_mode = false;
  /// The session's commands that run below an app-server.
  std::vector<Pid> served;
  /// When the process that runs its turns started: the daemon, where there is one.
  std::uint64_t runner_started_at_ms = 0;
};

/// Whether what the rollout leaves open was opened by a process before the one of that start.
bool is_left_by_earlier_process(const RolloutState& rollout, std::uint64_t runner_started_at_ms);

/// The session but for its `config_root`.
AgentSession build_codex_session(const RolloutState& rollout, const CodexProcessRef& process,
                                 const ProcessSnapshot& snapshot);

}  // namespace orvex
