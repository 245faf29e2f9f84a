/*
 * Turns a process snapshot into the list of Codex servers, with the agent above each, its profile,
 * memory and rollouts. A scan splits the server pids into launchers and real servers, and only the
 * latter get an entry. Their rollouts are merged from two sources, the files a process holds open
 * and those in its working folder, and each path found also goes into one set for the whole scan.
 * The folder listings are kept between scans, while the open files are looked up in each one.
 */
#include "collector/mcp.h"

#include <algorithm>

#include "base/hygiene.h"
#include "base/text.h"
#include "collector/codex/rollout_files.h"
#include "collector/command_line.h"
#include "platform/files.h"

namespace orvex {
namespace {

/// The agent that started a server, looking past the server's launchers.
std::string parent_cli(const ProcessInfo& server, std::set<Pid> launchers,
                       const ProcessSnapshot& snapshot) {
  const ProcessInfo* parent = snapshot.find(server.ppid);
  // `launchers` is a copy from which each step erases the one it passes, so the walk ends even if
  // parent pids form a ring.
  while (parent != nullptr && launchers.erase(parent->pid) > 0)
    parent = snapshot.find(parent->ppid);
  for (const AgentCli agent : {AgentCli::Claude, AgentCli::Codex}) {
    if (parent != nullptr && command_runs_agent(parent->command, agent)) {
      return std::string(agent_name(agent));
    }
  }
  return "?";
}

// The first `profile=` counts, wherever it stands: `-c profile="work" serve` gives `work`. An
// empty name reads as no profile.
std::optional<std::string> profile_of(std::string_view command) {
  constexpr std::string_view key = "profile=";
  const auto at = command.find(key);
  if (at == std::string_view::npos) return std::nullopt;
  const std::string profile =
      clean_text(trim_bytes(up_to_white_space(command.substr(at + key.size())), "'\""));
  return profile.empty() ? std::nullopt : std::optional(profile);
}

std::vector<RolloutEntry> stat_rollout_entries(const std::vector<Path>& paths) {
  std::vector<RolloutEntry> entries;
  for (const Path& path : paths) {
    entries.push_back({.path = path});
    // A file that cannot be examined stays in the list with its default time.
    if (const auto info = platform::file_info(path)) entries.back().modified = info->mtime_ms();
  }
  return entries;
}

}  // namespace

McpScan McpServerFinder::scan(const ProcessSnapshot& snapshot) {
  const std::vector<Pid> pids = snapshot.codex_pids(CodexRole::McpServer);
  const std::set<Pid> launchers = find_launchers(AgentCli::Codex, pids, snapshot.processes);

  McpScan scan{.server_pids = {pids.begin(), pids.end()}};
  for (const Pid pid : pids) {
    if (launchers.contains(pid)) continue;
    const ProcessInfo& process = snapshot.processes.at(pid);
    // The pid is captured by value, since the read can outlast this pass of the loop.
    const auto read_folder = [pid] { return stat_rollout_entries(working_folder_rollouts(pid)); };
    const std::vector<RolloutEntry>& in_folder =
        working_folders_.get({pid, process.started_at_ms}, snapshot.full_tick, read_folder);
    std::vector<RolloutEntry> rollouts = stat_rollout_entries(held_rollouts(pid));
    for (const RolloutEntry& entry : in_folder) {
      // Held files were added first, so a path found both ways keeps the entry with the time read
      // in this scan.
      if (std::ranges::count(rollouts, entry.path, &RolloutEntry::path) == 0) {
        rollouts.push_back(entry);
      }
    }
    std::ranges::stable_sort(rollouts, std::greater(), &RolloutEntry::modified);
    for (const RolloutEntry& entry : rollouts) scan.server_rollouts.insert(entry.path);
    scan.servers.push_back({.pid = pid,
                            .parent_cli = parent_cli(process, launchers, snapshot),
                            .profile = profile_of(process.command),
                            .mem_kb = process.mem_kb,
                            .rollouts = std::move(rollouts)});
  }
  working_folders_.end_tick();
  // A stable sort keeps servers with the same parent in the order of `pids`.
  std::ranges::stable_sort(scan.servers, {}, &McpServer::parent_cli);
  return scan;
}

}  // namespace orvex
