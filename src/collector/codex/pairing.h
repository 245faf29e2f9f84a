#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "collector/codex/rollout_store.h"

// Which rollout a Codex terminal is writing. A kill goes by the answer, so evidence comes before
// guesses, and no guess depends on which of two busy sessions happened to write last.
namespace orvex {

/// A Codex CLI process.
struct CodexCandidate {
  Pid pid = 0;
  /// It runs one task without a screen.
  bool exec_mode = false;
  /// It was started to go on with an earlier session.
  bool resumes = false;
  std::uint64_t started_at_ms = 0;
  std::optional<Path> working_folder;
  /// What it holds open. With a shared app-server, that server holds the rollouts instead.
  std::vector<Rollout*> held;
  /// The result; null while it has none, as before its first prompt.
  Rollout* rollout = nullptr;
};

/// Gives each candidate the rollout that it holds; else one of `today` or `served` (those of the
/// app-servers) that was begun in its working folder; else one that is left of `today`. The last
/// two never give one that is claimed or was last written before the process started.
void pair_rollouts(std::vector<CodexCandidate>& candidates, const std::vector<Rollout*>& today,
                   const std::vector<Rollout*>& served, const Now& now);

}  // namespace orvex
