/*
 * Turns one look at the process table into the list of live sessions. Each tick captures a
 * snapshot, adds ports, MCP servers and app-server rollouts to it, and hands it to every enabled
 * collector in turn. The sessions that come back are filtered, sorted and completed with process
 * start times and git counts. Costly lookups are cached between ticks or run in the background, so
 * a tick may show results that an earlier one asked for.
 */
#include "collector/collector_set.h"

#include <algorithm>
#include <iterator>

#include "base/text.h"
#include "collector/claude/claude_collector.h"
#include "collector/codex/codex_collector.h"
#include "collector/codex/rollout_files.h"
#include "collector/mcp.h"
#include "collector/opencode/opencode_collector.h"
#include "collector/rate_limits.h"

namespace orvex {
namespace {

// The counter starts at 0, so ticks 0, 5, 10 and so on are full, the very first among them.
constexpr std::uint64_t FULL_TICK_INTERVAL = 5;

template <class T>
void append(std::vector<T>& list, std::vector<T> more) {
  std::ranges::move(more, std::back_inserter(list));
}

// Sorting makes the lists of two ticks comparable, whatever order the map gives.
std::vector<Pid> sorted_pids(const ProcessMap& processes) {
  std::vector<Pid> pids;
  pids.reserve(processes.size());
  for (const auto& [pid, process] : processes) pids.push_back(pid);
  std::ranges::sort(pids);
  return pids;
}

/// A kill goes to the process that was shown, and not to one that has taken its pid since.
void note_process_starts(std::vector<AgentSession>& sessions, const ProcessSnapshot& snapshot) {
  for (AgentSession& session : sessions) {
    if (const ProcessInfo* process = snapshot.find(session.pid)) {
      session.pid_started_at_ms = process->started_at_ms;
    }
  }
}

}  // namespace

CollectorSet::CollectorSet(const std::vector<std::string>& hidden_agents,
                           const std::vector<Path>& claude_config_dirs,
                           const platform::UserFolders& folders)
    : folders_(folders) {
  // Names are compared without regard to ASCII case, and a hidden name that fits no agent has no
  // effect.
  const auto is_shown = [&](AgentCli agent) {
    return std::ranges::none_of(hidden_agents, [&](const std::string& hidden) {
      return equals_ignore_ascii_case(hidden, agent_name(agent));
    });
  };
  if (is_shown(AgentCli::Claude)) {
    collectors_.push_back(std::make_unique<ClaudeCollector>(claude_config_dirs, folders));
  }
  codex_enabled_ = is_shown(AgentCli::Codex);
  if (codex_enabled_) collectors_.push_back(std::make_unique<CodexCollector>(folders));
  if (is_shown(AgentCli::OpenCode)) {
    collectors_.push_back(std::make_unique<OpenCodeCollector>(folders));
  }
}

std::vector<AgentSession> CollectorSet::tick(const Now& now) {
  const bool full_tick = tick_counter_++ % FULL_TICK_INTERVAL == 0;
  auto snapshot =
      ProcessSnapshot::capture(process_table_.read_process_table(now), full_tick, now,
                               [&](Pid pid) { return process_table_.is_another_users(pid); });
  snapshot.first_tick_patience = first_tick_patience;
  // The collectors read what these three steps add, so all of them must come before collect.
  add_ports(snapshot);
  add_mcp_servers(snapshot);
  if (codex_enabled_) add_app_server_rollouts(snapshot);

  std::vector<AgentSession> sessions;
  for (const auto& collector : collectors_) append(sessions, collector->collect(snapshot));
  // Done sessions go before git is asked, so that no run is started for their folders.
  std::erase_if(sessions, [](const auto& each) { return each.status == SessionStatus::Done; });
  std::ranges::stable_sort(sessions, std::greater(), &AgentSession::started_at_ms);
  note_process_starts(sessions, snapshot);

  // A folder is queued by watch before fill looks it up. As neither waits, a new folder's session
  // is usually marked uncounted until a later tick.
  git.watch(sessions, full_tick, now);
  git.fill(sessions);
  orphan_ports = orphan_tracker_.update(sessions, snapshot);
  return sessions;
}

void CollectorSet::add_ports(ProcessSnapshot& snapshot) {
  std::vector<Pid> pids = sorted_pids(snapshot.processes);
  // While the pids stay the same, a newly opened port shows up at the next full tick, at most five
  // ticks later.
  if (snapshot.full_tick || pids != last_pids_) {
    // These come from the previous tick, as the tracker is updated only at the end of one. Walking
    // down from the running agents alone could miss them.
    std::vector<Pid> wanted = orphan_tracker_.remembered_pids();
    for (const auto& [agent, agent_pids] : snapshot.agents) {
      for (const Pid pid : agent_pids) append(wanted, descendants(pid, snapshot.children));
    }
    // One agent may descend from another, which lists pids twice; unique drops only neighbours,
    // hence the sort.
    std::ranges::sort(wanted);
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    cached_ports_ = platform::listening_ports(wanted);
    last_pids_ = std::move(pids);
  }
  snapshot.listening_ports = cached_ports_;
}

void CollectorSet::add_mcp_servers(ProcessSnapshot& snapshot) {
  McpScan scan = mcp_finder_.scan(snapshot);
  mcp_servers = std::move(scan.servers);
  // The servers are published above in either case; the flag decides only whether the collectors
  // learn of them.
  if (!suppress_mcp) return;
  snapshot.mcp_server_pids = std::move(scan.server_pids);
  snapshot.mcp_rollout_paths = std::move(scan.server_rollouts);
}

void CollectorSet::add_app_server_rollouts(ProcessSnapshot& snapshot) {
  const std::vector<Pid> servers = find_codex_app_server_pids(snapshot);
  if (servers.empty()) return;
  const ProcessRollouts& scanned = app_server_scan_.latest();
  // The scan may be older than this snapshot, so only servers still running are copied from it.
  for (const Pid pid : servers) {
    if (const auto own = scanned.find(pid); own != scanned.end()) {
      snapshot.app_server_rollouts.insert(*own);
    }
  }
  // The map's keys ascend, so servers must ascend as well for the two to be equal.
  const bool outdated =
      !std::ranges::equal(servers, scanned, {}, {}, &ProcessRollouts::value_type::first);
  // The scan may run on after this call has returned, so it holds its own copy of the pids.
  app_server_scan_.start_if_due(snapshot.now, outdated, [servers] {
    ProcessRollouts found;
    // A server without rollouts gets an entry too, or it would make each later scan look outdated.
    for (const Pid pid : servers) found[pid] = scan_process_rollouts(pid);
    return found;
  });
}

std::vector<RateLimitInfo> CollectorSet::read_rate_limits() const {
  std::vector<Path> config_dirs;
  for (const auto& collector : collectors_) append(config_dirs, collector->config_dirs());
  std::vector<RateLimitInfo> records = read_claude_rate_limits(folders_.profile, config_dirs);
  for (const auto& collector : collectors_) {
    if (auto record = collector->rate_limit()) records.push_back(std::move(*record));
  }
  return records;
}

std::string CollectorSet::warnings() const {
  std::string lines;
  for (const auto& collector : collectors_) {
    if (const auto warning = collector->warning()) lines += *warning + '\n';
  }
  return lines;
}

}  // namespace orvex
