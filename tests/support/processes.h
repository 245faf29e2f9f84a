#pragma once

#include <set>
#include <vector>

#include "collector/process.h"

namespace orvex::test {

/// Thursday 2026-03-05 12:00:00 UTC.
inline constexpr Now NOON{.unix_ms = 1'772'712'000'000, .steady_ms = 1'000'000};

/// The snapshot of a made-up process table, in which the processes of `others` are another
/// user's. Pids from 5,000,000 up cannot be real processes.
inline ProcessSnapshot snapshot_of(const std::vector<ProcessInfo>& processes, const Now& now = NOON,
                                   bool full_tick = true, const std::set<Pid>& others = {}) {
  ProcessMap table;
  for (const ProcessInfo& process : processes) table[process.pid] = process;
  return ProcessSnapshot::capture(std::move(table), full_tick, now,
                                  [&](Pid pid) { return others.contains(pid); });
}

}  // namespace orvex::test
