#pragma once

#include <cstdint>

#include "io/json.h"

// What a record means, in the transcript of a session and of a subagent alike.
namespace orvex {

/// 0 when the record has no time.
std::uint64_t record_time_ms(json::Value record);

/// Whether an assistant message is Claude Code's own, as after a failed request or a resume.
/// No model wrote it, and none goes on from it.
bool is_synthetic(json::Value message);

/// Whether a user message's content is the mark that Esc leaves.
bool is_interruption(json::Value content);

}  // namespace orvex
