#pragma once

#include "base/result.h"

// What every system's `run_child` shares.
namespace orvex::platform {

/// Lives from a child's start until it is tied to this program's life.
class ChildStart {
 public:
  ChildStart();
  ChildStart(const ChildStart&) = delete;
  ~ChildStart();

  /// An error once this program is ending.
  static Result<> permitted();
  /// Permits no more starts and waits a moment for those under way. Safe in a signal handler.
  static void close();
};

inline Error time_out_error() { return {.text = "timed out", .timed_out = true}; }
inline Error overflow_error() { return {.text = "printed too much", .overflowed = true}; }

}  // namespace orvex::platform
