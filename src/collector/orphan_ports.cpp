#include "collector/orphan_ports.h"

#include <algorithm>
#include <set>

namespace orvex {

bool still_listens(const OrphanPort& orphan, const platform::PortMap& ports) {
  const auto own = ports.find(orphan.pid);
  return own != ports.end() && std::ranges::count(own->second, orphan.port) > 0;
}

std::vector<OrphanPort> OrphanTracker::update(const std::vector<AgentSession>& sessions,
                                              const ProcessSnapshot& snapshot) {
  std::set<Pid> owned;
  for (const AgentSession& session : sessions) {
    for (const ChildProcess& child : session.children) {
      owned.insert(child.pid);
      if (!child.port) continue;
      remembered_ports_[child.pid] = {*child.port, child.pid, child.command, session.project_name};
    }
  }

  std::erase_if(remembered_ports_, [&](const auto& entry) {
    const auto& [pid, port] = entry;
    return !owned.contains(pid) &&
           (snapshot.find(pid) == nullptr || !still_listens(port, snapshot.listening_ports));
  });
  std::vector<OrphanPort> orphans;
  for (const auto& [pid, port] : remembered_ports_) {
    if (!owned.contains(pid)) orphans.push_back(port);
  }
  std::ranges::stable_sort(orphans, {}, &OrphanPort::port);
  return orphans;
}

std::vector<Pid> OrphanTracker::remembered_pids() const {
  std::vector<Pid> pids;
  pids.reserve(remembered_ports_.size());
  for (const auto& [pid, port] : remembered_ports_) pids.push_back(pid);
  return pids;
}

}  // namespace orvex
