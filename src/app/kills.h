#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"
#include "model/session.h"

namespace orvex {

/// The first press of the kill key. It names the session, since a refresh may move its row.
struct PendingKill {
  Pid pid = 0;
  /// With the pid, the process that was shown.
  std::uint64_t pid_started_at_ms = 0;
  std::string session_id;
  /// On the steady clock.
  std::uint64_t at = 0;

  bool names(const AgentSession& session) const {
    return pid == session.pid && pid_started_at_ms == session.pid_started_at_ms &&
           session_id == session.session_id;
  }
};

/// Whether a command line is that of an agent that a kill may end. A server that many sessions
/// share is not.
bool is_killable_agent_command(std::string_view command);

/// Whether the system's listing of a command line shows the one that was recorded. Listings drop
/// padding and put a blank or "?" for what they cannot print.
bool shows_same_command(std::string_view listed, std::string_view recorded);

}  // namespace orvex
