#pragma once

#include <vector>

#include "collector/opencode/database.h"
#include "collector/process.h"

// From OpenCode's rows and processes to sessions.
namespace orvex {

struct OpenCodeProcess {
  const ProcessInfo* info = nullptr;
  /// Empty when it cannot be read.
  Path working_folder;
};

/// The processes that may each have a session: no searches and no launchers.
std::vector<OpenCodeProcess> find_opencode_processes(const ProcessSnapshot& snapshot);

/// A session for each row that finds a process in its folder, the earlier rows choosing first.
/// `config_root` is left to the caller.
std::vector<AgentSession> collect_opencode_sessions(const std::vector<OpenCodeRow>& rows,
                                                    const OpenCodeActivities& activities,
                                                    std::vector<OpenCodeProcess> processes,
                                                    const ProcessSnapshot& snapshot);

}  // namespace orvex
