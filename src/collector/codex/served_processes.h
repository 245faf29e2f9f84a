#pragma once

#include <map>
#include <string>
#include <vector>

#include "collector/process.h"

namespace orvex {

/// Tells whose commands run below the app-servers, each of which serves many sessions.
class ServedProcesses {
 public:
  void update(const ProcessSnapshot& snapshot);
  /// The processes that this session has started through an app-server.
  std::vector<Pid> of_session(const std::string& session_id) const;

 private:
  struct Known {
    std::uint64_t started_at_ms = 0;
    std::string command;
    /// Empty for the server's own helpers.
    std::string session_id;
  };

  std::string session_of(const ProcessInfo& process, const std::map<Pid, Known>& walked) const;

  std::map<Pid, Known> known_;
  std::multimap<std::string, Pid> by_session_;
};

}  // namespace orvex
