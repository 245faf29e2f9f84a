#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/time.h"
#include "base/types.h"

namespace orvex {

inline constexpr std::uint64_t MCP_ACTIVE_SECS = 1800;

struct RolloutEntry {
  Path path;
  /// Unix milliseconds; absent when it cannot be read.
  std::optional<std::uint64_t> modified;
};

/// A Codex process that serves another agent.
struct McpServer {
  Pid pid = 0;
  /// The agent that started it: "claude", "codex" or "?".
  std::string parent_cli;
  std::optional<std::string> profile;
  std::uint64_t mem_kb = 0;
  /// Newest first.
  std::vector<RolloutEntry> rollouts;
};

/// How many rollouts were written in the last `MCP_ACTIVE_SECS`; a future time does not count.
std::size_t active_rollout_count(const McpServer& server, const Now& now);
/// When the newest rollout was written.
std::optional<std::uint64_t> last_activity_ms(const McpServer& server);
/// The time since then; nothing when it is unknown or lies ahead.
std::optional<std::uint64_t> idle_secs(const McpServer& server, const Now& now);

}  // namespace orvex
