#pragma once

#include <set>
#include <vector>

#include "collector/process.h"
#include "model/mcp_server.h"

namespace orvex {

struct McpScan {
  /// By `parent_cli`, then by pid.
  std::vector<McpServer> servers;
  /// The servers and their launchers.
  std::set<Pid> server_pids;
  std::set<Path> server_rollouts;
};

/// The Codex processes that serve another agent. A launcher and its server count once.
McpScan collect_mcp_servers(const ProcessSnapshot& snapshot);

}  // namespace orvex
