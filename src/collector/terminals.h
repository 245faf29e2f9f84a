#pragma once

#include <vector>

#include "collector/pairing.h"
#include "collector/process.h"

// The processes that may each have a session, as their command lines and folders describe them.
namespace orvex {

/// MCP servers count unless they are suppressed. `held_id` is left to the caller.
std::vector<Terminal> find_codex_terminals(const ProcessSnapshot& snapshot);

std::vector<Terminal> find_opencode_terminals(const ProcessSnapshot& snapshot);

}  // namespace orvex
