#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/time.h"
#include "collector/command_line.h"
#include "model/session.h"
#include "platform/ports.h"

// One tick's view of the machine's processes, and the questions that every reader asks of it.
namespace orvex {

/// A descendant that uses more CPU than this is doing the agent's work.
inline constexpr double BUSY_CPU_PERCENT = 5.0;

struct ProcessInfo {
  /// Raw.
  std::string command;
  std::uint64_t mem_kb = 0;
  /// Of one core, since the previous read of the table; 0 in the first.
  double cpu_percent = 0.0;
  Pid pid = 0;
  Pid ppid = 0;
  std::uint64_t started_at_ms = 0;
};

using ProcessMap = std::unordered_map<Pid, ProcessInfo>;
/// Each parent's children, ascending.
using ChildrenMap = std::unordered_map<Pid, std::vector<Pid>>;

struct ProcessSnapshot {
  ProcessMap processes;
  /// Without the links to Codex app-servers: one serves every session, whichever started it, so
  /// no walk may enter it from above.
  ChildrenMap children;
  /// The processes for which `command_runs_agent` holds, ascending, but for other users': this
  /// user's files hold no session of theirs, however alike their folders and times.
  std::map<AgentCli, std::vector<Pid>> agents;
  /// Other users' agent processes, ascending. None has a row, and what one holds or names is no
  /// one's session either.
  std::map<AgentCli, std::vector<Pid>> others_agents;
  /// Of the agents' processes, other users' too.
  std::map<Pid, AgentArguments> arguments;
  /// Known only for what agents have started.
  platform::PortMap listening_ports;
  /// MCP servers and their rollouts, which readers leave out; empty unless they are suppressed.
  std::set<Pid> mcp_server_pids;
  std::set<Path> mcp_rollout_paths;
  /// The rollout files of each Codex app-server, as last scanned.
  std::map<Pid, std::vector<Path>> app_server_rollouts;
  /// Readers refresh their slower data only on full ticks.
  bool full_tick = false;
  /// How long the first tick waits for a slow search: a moment for the screen, longer for a mode
  /// that prints once.
  std::chrono::milliseconds first_tick_patience{std::chrono::seconds(1)};
  Now now;

  /// The view of a process table, still without ports and Codex server data. Only of agents is it
  /// asked whose they are.
  static ProcessSnapshot capture(ProcessMap processes, bool full_tick, const Now& now,
                                 const std::function<bool(Pid)>& is_another_users);

  const ProcessInfo* find(Pid pid) const;
  const std::vector<Pid>& pids_running(AgentCli agent) const { return agents.at(agent); }
  /// Ascending.
  std::vector<Pid> codex_pids(CodexRole role) const;
  /// 0 for a process that is not in the table.
  std::uint64_t mem_mb(Pid pid) const;
};

/// Ascending.
std::vector<Pid> find_codex_app_server_pids(const ProcessSnapshot& snapshot);

ChildrenMap build_children_map(const ProcessMap& processes);

bool descends_from(Pid pid, Pid ancestor, const ProcessMap& processes);

/// Those of an agent's processes that are only an interpreter running another of them.
std::set<Pid> find_launchers(AgentCli agent, const std::vector<Pid>& pids,
                             const ProcessMap& processes);

/// Every descendant once, depth first, a parent's last child first.
std::vector<Pid> descendants(Pid pid, const ChildrenMap& children);

/// The records of those of `pids` that are in the table.
std::vector<ChildProcess> child_processes(const std::vector<Pid>& pids,
                                          const ProcessSnapshot& snapshot);

/// Whether any of a session's `descendants` is above `BUSY_CPU_PERCENT`.
bool has_busy_descendant(const std::vector<Pid>& descendants, const ProcessSnapshot& snapshot);

}  // namespace orvex
