/*
 * Turns a raw process table into the snapshot of one tick and walks parent links in both
 * directions. `capture` indexes children by parent, sorts out which processes run an agent, and
 * parses their arguments, on which the later role lookups depend. Downward walks use the children
 * map, from which this user's Codex app-servers are unlinked, while upward walks read `ppid` from
 * the table and still see those links.
 */
#include "collector/process.h"

#include <algorithm>
#include <unordered_set>

#include "platform/processes.h"

namespace orvex {
namespace {

/// The command text may not tell a prompt or a path with blanks from several arguments.
std::vector<std::string> words_of(const ProcessInfo& process) {
  // An answer of no word or a single one is not relied on, and the command text is split instead.
  std::vector<std::string> words = platform::process_arguments(process.pid);
  return words.size() > 1 ? words : split_command_line(process.command);
}

}  // namespace

ProcessSnapshot ProcessSnapshot::capture(ProcessMap processes, bool full_tick, const Now& now,
                                         const std::function<bool(Pid)>& is_another_users) {
  ProcessSnapshot snapshot{.processes = std::move(processes), .full_tick = full_tick, .now = now};
  snapshot.children = build_children_map(snapshot.processes);
  for (const AgentCli agent : ALL_AGENTS) {
    // Indexing makes an entry even for an agent without processes, so that the `at` in
    // `pids_running` finds one.
    std::vector<Pid>& pids = snapshot.agents[agent];
    std::vector<Pid>& others = snapshot.others_agents[agent];
    for (const auto& [pid, process] : snapshot.processes) {
      if (!command_runs_agent(process.command, agent)) continue;
      (is_another_users(pid) ? others : pids).push_back(pid);
      snapshot.arguments[pid] = AgentArguments::parse(words_of(process), agent);
    }
    // The table is unordered; callers that search these lists by halves need them ascending.
    std::ranges::sort(pids);
    std::ranges::sort(others);
  }
  // This has to follow the loop above, as roles are read from `agents` and `arguments`. Only the
  // link from the parent goes: a walk that starts at the server still finds its children.
  for (const Pid server : find_codex_app_server_pids(snapshot)) {
    std::erase(snapshot.children[snapshot.processes.at(server).ppid], server);
  }
  return snapshot;
}

const ProcessInfo* ProcessSnapshot::find(Pid pid) const {
  const auto found = processes.find(pid);
  return found == processes.end() ? nullptr : &found->second;
}

std::vector<Pid> ProcessSnapshot::codex_pids(CodexRole role) const {
  std::vector<Pid> pids = pids_running(AgentCli::Codex);
  std::erase_if(pids, [&](Pid pid) { return codex_role(arguments.at(pid)) != role; });
  return pids;
}

std::uint64_t ProcessSnapshot::mem_mb(Pid pid) const {
  const ProcessInfo* process = find(pid);
  // Rounds down: 2047 kB give 1 MB.
  return process == nullptr ? 0 : process->mem_kb >> 10;
}

std::vector<Pid> find_codex_app_server_pids(const ProcessSnapshot& snapshot) {
  return snapshot.codex_pids(CodexRole::AppServer);
}

ChildrenMap build_children_map(const ProcessMap& processes) {
  ChildrenMap children;
  for (const auto& [pid, process] : processes) children[process.ppid].push_back(pid);
  for (auto& [parent, pids] : children) std::ranges::sort(pids);
  return children;
}

bool descends_from(Pid pid, Pid ancestor, const ProcessMap& processes) {
  if (pid == ancestor || pid == 0 || ancestor == 0) return false;
  // Reused pids can tie parent links into a loop; no true chain is longer than the table.
  for (std::size_t steps = 0; steps < processes.size(); ++steps) {
    const auto process = processes.find(pid);
    if (process == processes.end()) return false;
    pid = process->second.ppid;
    // Tested before the stop at pid 1, so that 1 itself can be the ancestor: with 30 under 20
    // under 1, the second step finds it.
    if (pid == ancestor) return true;
    if (pid <= 1) return false;
  }
  return false;
}

std::set<Pid> find_launchers(AgentCli agent, const std::vector<Pid>& pids,
                             const ProcessMap& processes) {
  std::set<Pid> launchers;
  for (const Pid pid : pids) {
    // Each of `pids` must be in `processes`, or `at` throws.
    if (command_starts_with_agent(processes.at(pid).command, agent)) continue;
    const auto is_below = [&](Pid other) { return descends_from(other, pid, processes); };
    if (std::ranges::any_of(pids, is_below)) launchers.insert(pid);
  }
  return launchers;
}

std::vector<Pid> descendants(Pid pid, const ChildrenMap& children) {
  std::vector<Pid> found;
  std::vector<Pid> pending = {pid};
  std::unordered_set<Pid> visited;
  while (!pending.empty()) {
    const Pid next = pending.back();
    pending.pop_back();
    // Parent links that form a loop would otherwise keep this going forever.
    if (!visited.insert(next).second) continue;
    if (next != pid) found.push_back(next);
    if (const auto own = children.find(next); own != children.end()) {
      // The last one added is taken first: of children 5 and 9, 9 and all below it come before 5.
      pending.insert(pending.end(), own->second.begin(), own->second.end());
    }
  }
  return found;
}

std::vector<ChildProcess> child_processes(const std::vector<Pid>& pids,
                                          const ProcessSnapshot& snapshot) {
  std::vector<ChildProcess> children;
  for (const Pid pid : pids) {
    const ProcessInfo* process = snapshot.find(pid);
    if (process == nullptr) continue;
    children.push_back({.pid = pid, .command = process->command, .mem_kb = process->mem_kb});
    const auto ports = snapshot.listening_ports.find(pid);
    if (ports != snapshot.listening_ports.end() && !ports->second.empty()) {
      // A child that listens on several ports is listed with the first alone.
      children.back().port = ports->second.front();
    }
  }
  return children;
}

bool has_busy_descendant(const std::vector<Pid>& descendants, const ProcessSnapshot& snapshot) {
  return std::ranges::any_of(descendants, [&](Pid pid) {
    const ProcessInfo* process = snapshot.find(pid);
    return process != nullptr && process->cpu_percent > BUSY_CPU_PERCENT;
  });
}

}  // namespace orvex
