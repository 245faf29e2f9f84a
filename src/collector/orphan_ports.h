#pragma once

#include <map>
#include <vector>

#include "collector/process.h"

namespace orvex {

/// Remembers the sessions' listening children, to name those that outlive their session.
class OrphanTracker {
 public:
  /// The orphans of this tick, by port.
  std::vector<OrphanPort> update(const std::vector<AgentSession>& sessions,
                                 const ProcessSnapshot& snapshot);
  /// The processes whose ports `update` will ask about.
  std::vector<Pid> remembered_pids() const;

 private:
  std::map<Pid, OrphanPort> remembered_ports_;
};

/// Whether the orphan's process listens on the orphan's port.
bool still_listens(const OrphanPort& orphan, const platform::PortMap& ports);

}  // namespace orvex
