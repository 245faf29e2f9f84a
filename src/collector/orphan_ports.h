#pragma once

#include <map>
#include <vector>

#include "collector/process.h"
#include "platform/processes.h"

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
  struct RememberedPort {
    OrphanPort port;
    /// The agents that ran it or listed it among their sessions' children, when it last was.
    std::vector<platform::ProcessIdentity> keepers;

    /// Any of its keepers lives: a session can drop out of the list while its agent works on.
    bool is_attached(const ProcessSnapshot& snapshot) const;
  };

  /// `runner` is the agent that ran it, as `keepers` has it.
  void remember(const ChildProcess& child, Port port, const AgentSession& session, Pid runner,
                const ProcessSnapshot& snapshot, bool listed_before);

  std::map<Pid, RememberedPort> remembered_ports_;
};

/// Whether the orphan's process listens on the orphan's port.
bool still_listens(const OrphanPort& orphan, const platform::PortMap& ports);

}  // namespace orvex
