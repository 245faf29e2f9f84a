#pragma once

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "collector/detached_reads.h"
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

/// Finds the Codex processes that serve another agent. A launcher and its server count once.
class McpServerFinder {
 public:
  McpScan scan(const ProcessSnapshot& snapshot);

 private:
  /// The rollouts in each server's working folder, by pid and start time. They are read off the
  /// tick's thread, as the folder may lie on a dead mount; the open files are cheap and current.
  DetachedReads<std::pair<Pid, std::uint64_t>, std::vector<RolloutEntry>> working_folders_;
};

}  // namespace orvex
