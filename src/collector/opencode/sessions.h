#pragma once

#include <vector>

#include "collector/opencode/database.h"
#include "collector/pairing.h"
#include "collector/process.h"

// From OpenCode's rows and processes to sessions.
namespace orvex {

/// A session for each row that finds a terminal. `pairs` holds the previous pairs and is renewed.
/// `config_root` is left to the caller.
std::vector<AgentSession> collect_opencode_sessions(const std::vector<OpenCodeRow>& rows,
                                                    const std::vector<Terminal>& terminals,
                                                    SessionPairs& pairs,
                                                    const ProcessSnapshot& snapshot);

}  // namespace orvex
