#include "collector/orphan_ports.h"

#include <algorithm>
#include <set>

namespace orvex {
namespace {

bool lives(Pid pid, std::uint64_t started_at_ms, const ProcessSnapshot& snapshot) {
  const ProcessInfo* process = snapshot.find(pid);
  return process != nullptr && process->started_at_ms == started_at_ms;
}

/// The process that runs a session's commands, the parent of its topmost child: the agent, or a
/// Codex app-server.
Pid runner_of(const ChildProcess& child, const AgentSession& session,
              const ProcessSnapshot& snapshot) {
  for (const ChildProcess& top : session.children) {
    if (top.pid != child.pid && !descends_from(child.pid, top.pid, snapshot.processes)) continue;
    const ProcessInfo* process = snapshot.find(top.pid);
    return process != nullptr ? process->ppid : 0;  // Parents are listed before their children.
  }
  return 0;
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
                             const ProcessSnapshot& snapshot) {
  RememberedPort& known = remembered_ports_[child.pid];
  const ProcessInfo* process = snapshot.find(child.pid);
  known = {.port = {port, child.pid, child.command, session.project_name,
                    process != nullptr ? process->started_at_ms : 0}};
  // The daemon only finishes the turn of a terminal that has ended.
  if (session.pid_kind == PidKind::Daemon && session.turn_in_daemon) return;
  known.owner = session.pid != 0 ? session.pid : runner_of(child, session, snapshot);
  if (const ProcessInfo* agent = snapshot.find(known.owner)) {
    known.owner_started_at_ms = agent->started_at_ms;
  }
}

std::vector<OrphanPort> OrphanTracker::update(const std::vector<AgentSession>& sessions,
                                              const ProcessSnapshot& snapshot) {
  std::set<Pid> owned;
  for (const AgentSession& session : sessions) {
    for (const ChildProcess& child : session.children) {
      owned.insert(child.pid);
      if (child.port) remember(child, *child.port, session, snapshot);
    }
  }

  std::erase_if(remembered_ports_, [&](const auto& entry) {
    const auto& [pid, known] = entry;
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
