#pragma once

#include <shared_mutex>

#include "base/result.h"

// What every system's `run_child` shares.
namespace orvex::platform {

/// Held from a child's start until it is tied to this program's life. `end_program` waits for it.
std::shared_lock<std::shared_timed_mutex> hold_off_program_end();

inline Error time_out_error() { return {.text = "timed out", .timed_out = true}; }

}  // namespace orvex::platform
