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

/// The agent whose life keeps a child of the session: the one that ran it, which may be an agent
/// that the session started, or for what a server runs on a terminal's behalf, that terminal.
Pid owner_of(const ChildProcess& child, const AgentSession& session,
             const ProcessSnapshot& snapshot) {
  // The daemon only finishes the turn of a terminal that has ended.
  if (session.pid_kind == PidKind::Daemon && session.turn_in_daemon) return 0;
  const Pid runner = agent_above(child.pid, snapshot);
  // An app-server runs commands for every terminal, whichever of them started it.
  const bool for_terminal =
      runner == 0 || std::ranges::binary_search(find_codex_app_server_pids(snapshot), runner);
  return for_terminal && session.pid != 0 ? session.pid : runner;
}

}  // namespace

bool still_listens(const OrphanPort& orphan, const platform::PortMap& ports) {
  const auto own = ports.find(orphan.pid);
  return own != ports.end() && std::ranges::count(own->second, orphan.port) > 0;
}

bool OrphanTracker::RememberedPort::is_attached(const ProcessSnapshot& snapshot) const {
  // What it started in the background may have a new parent, but is still its own.
  return lives(owner, owner_started_at_ms, snapshot);
}

void OrphanTracker::remember(const ChildProcess& child, Port port, const AgentSession& session,
                             const ProcessSnapshot& snapshot, bool listed_before) {
  const Pid owner = owner_of(child, session, snapshot);
  // Of the sessions that list it, the one whose agent ran it names it.
  if (listed_before && owner != session.pid) return;
  const ProcessInfo* process = snapshot.find(child.pid);
  const ProcessInfo* agent = snapshot.find(owner);
  remembered_ports_[child.pid] = {
      .port = {port, child.pid, child.command, session.project_name,
               process != nullptr ? process->started_at_ms : 0},
      .owner = owner,
      .owner_started_at_ms = agent != nullptr ? agent->started_at_ms : 0};
}

std::vector<OrphanPort> OrphanTracker::update(const std::vector<AgentSession>& sessions,
                                              const ProcessSnapshot& snapshot) {
  std::set<Pid> owned;
  for (const AgentSession& session : sessions) {
    for (const ChildProcess& child : session.children) {
      const bool listed_before = !owned.insert(child.pid).second;
      if (child.port) remember(child, *child.port, session, snapshot, listed_before);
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
