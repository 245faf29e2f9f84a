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
};

/// The session but for its `config_root`.
AgentSession build_codex_session(const RolloutState& rollout, const CodexProcessRef& process,
                                 const ProcessSnapshot& snapshot);

}  // namespace orvex
