#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "collector/background_scan.h"
#include "collector/collector.h"
#include "collector/git.h"
#include "collector/mcp.h"
#include "collector/orphan_ports.h"
#include "collector/process_table.h"
#include "model/mcp_server.h"
#include "platform/environment.h"

namespace orvex {

/// Owns the agents' readers and runs one collection after another.
class CollectorSet {
 public:
  CollectorSet(const std::vector<std::string>& hidden_agents,
               const std::vector<Path>& claude_config_dirs, const platform::UserFolders& folders);

  /// The live sessions, newest first. Also renews `orphan_ports` and `mcp_servers`.
  std::vector<AgentSession> tick(const Now& now);
  /// The quota records of all agents, read anew.
  std::vector<RateLimitInfo> read_rate_limits() const;
  /// The collectors' warnings so far, a line each.
  std::string warnings() const;

  /// Hide MCP servers and their rollouts from the readers.
  bool suppress_mcp = true;
  /// Handed to the readers in each snapshot.
  std::chrono::milliseconds first_tick_patience{std::chrono::seconds(1)};
  std::vector<OrphanPort> orphan_ports;
  std::vector<McpServer> mcp_servers;
  /// A tick starts git, and does not wait for it.
  GitWatcher git;

 private:
  /// The rollouts of every app-server that was scanned, also of those that have none.
  using ProcessRollouts = std::map<Pid, std::vector<Path>>;

  void add_ports(ProcessSnapshot& snapshot);
  void add_mcp_servers(ProcessSnapshot& snapshot);
  void add_app_server_rollouts(ProcessSnapshot& snapshot);

  platform::UserFolders folders_;
  std::vector<std::unique_ptr<Collector>> collectors_;
  ProcessTable process_table_;
  std::uint64_t tick_counter_ = 0;
  /// The pids, ascending, at the time of the scan that gave `cached_ports_`.
  std::vector<Pid> last_pids_;
  platform::PortMap cached_ports_;
  OrphanTracker orphan_tracker_;
  McpServerFinder mcp_finder_;
  bool codex_enabled_ = false;
  BackgroundScan<ProcessRollouts> app_server_scan_;
};

}  // namespace orvex
