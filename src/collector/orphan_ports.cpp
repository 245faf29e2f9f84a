#include "collector/orphan_ports.h"

#include <algorithm>
#include <set>

namespace orvex {
namespace {

bool lives(Pid pid, std::uint64_t started_at_ms, const ProcessSnapshot& snapshot) {
  const ProcessInfo* process = snapshot.find(pid);
  return process != nullptr && process->started_at_ms == started_at_ms;
}

/// The nearest agent above a process, which ran it; 0 when there is none.
Pid agent_above(Pid pid, const ProcessSnapshot& snapshot) {
  // Reused pids can tie parent links into a loop; no true chain is longer than the table.
  for (std::size_t steps = 0; steps < snapshot.processes.size(); ++steps) {
    const ProcessInfo* process = snapshot.find(pid);
    if (process == nullptr || process->ppid <= 1) return 0;
    pid = process->ppid;
    if (snapshot.arguments.contains(pid)) return pid;
  }
  return 0;
}

void add_keeper(std::vector<platform::ProcessIdentity>& keepers, platform::ProcessIdentity keeper) {
  if (std::ranges::count(keepers, keeper.pid, &platform::ProcessIdentity::pid) == 0) {
    keepers.push_back(keeper);
  }
}

/// The agent that ran a child of the session, or for what a server runs on a terminal's behalf,
/// that terminal; 0 for none.
Pid runner_of(const ChildProcess& child, const AgentSession& session,
              const ProcessSnapshot& snapshot, const std::vector<Pid>& app_servers) {
  const Pid runner = agent_above(child.pid, snapshot);
  // An app-server runs commands for every terminal, whichever of them started it.
  const bool for_terminal = runner == 0 || std::ranges::binary_search(app_servers, runner);
  return for_terminal && session.pid != 0 ? session.pid : runner;
}

/// The agents whose life keeps a child of the session: the one that ran it, and the session's own.
std::vector<platform::ProcessIdentity> keepers_of(Pid runner, const AgentSession& session,
                                                  const ProcessSnapshot& snapshot) {
  // The daemon only finishes the turn of a terminal that has ended.
  if (session.pid_kind == PidKind::Daemon && session.turn_in_daemon) return {};
  std::vector<platform::ProcessIdentity> keepers;
  for (const Pid pid : {runner, session.pid}) {
    if (const ProcessInfo* agent = snapshot.find(pid))
      add_keeper(keepers, {pid, agent->started_at_ms});
  }
  return keepers;
}

}  // namespace

bool still_listens(const OrphanPort& orphan, const platform::PortMap& ports) {
  const auto own = ports.find(orphan.pid);
  return own != ports.end() && std::ranges::count(own->second, orphan.port) > 0;
}

bool OrphanTracker::RememberedPort::is_attached(const ProcessSnapshot& snapshot) const {
  // What it started in the background may have a new parent, but is still theirs.
  return std::ranges::any_of(keepers, [&](const platform::ProcessIdentity& keeper) {
    return lives(keeper.pid, keeper.started_at_ms, snapshot);
  });
}

void OrphanTracker::remember(const ChildProcess& child, Port port, const AgentSession& session,
                             Pid runner, const ProcessSnapshot& snapshot, bool listed_before) {
  RememberedPort& known = remembered_ports_[child.pid];
  const std::vector<platform::ProcessIdentity> keepers = keepers_of(runner, session, snapshot);
  if (listed_before) {
    // Of the sessions that list it, the one whose agent ran it names it.
    if (runner == session.pid) {
      known.port.project_name = session.project_name;
    }
    for (const platform::ProcessIdentity& keeper : keepers) add_keeper(known.keepers, keeper);
    return;
  }
  const ProcessInfo* process = snapshot.find(child.pid);
  known = {.port = {port, child.pid, child.command, session.project_name,
                    process != nullptr ? process->started_at_ms : 0},
           .keepers = keepers};
}

std::vector<OrphanPort> OrphanTracker::update(const std::vector<AgentSession>& sessions,
                                              const ProcessSnapshot& snapshot) {
  const std::vector<Pid> app_servers = find_codex_app_server_pids(snapshot);
  std::set<Pid> owned;
  std::set<Pid> listening;
  for (const AgentSession& session : sessions) {
    for (const ChildProcess& child : session.children) {
      owned.insert(child.pid);
      if (!child.port) continue;
      remember(child, *child.port, session, runner_of(child, session, snapshot, app_servers),
               snapshot, !listening.insert(child.pid).second);
    }
  }

  std::erase_if(remembered_ports_, [&](const auto& entry) {
    const auto& [pid, known] = entry;
    // An agent is a session of its own, or one to come, or serves others: none is left behind.
    if (snapshot.arguments.contains(pid)) return true;
    return !owned.contains(pid) && (!lives(pid, known.port.started_at_ms, snapshot) ||
                                    !still_listens(known.port, snapshot.listening_ports));
  });
  std::vector<OrphanPort> orphans;
  for (const auto& [pid, known] : remembered_ports_) {
    if (!owned.contains(pid) && !known.is_attached(snapshot)) orphans.push_back(known.port);
  }
  std::ranges::stable_sort(orphans, {}, &OrphanPort::port);
  return orphans;
}

std::vector<Pid> OrphanTracker::remembered_pids() const {
  std::vector<Pid> pids;
  pids.reserve(remembered_ports_.size());
  for (const auto& [pid, known] : remembered_ports_) pids.push_back(pid);
  return pids;
}

}  // namespace orvex
