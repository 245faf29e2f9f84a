#include "collector/process_table.h"

#include "base/numbers.h"

namespace orvex {
namespace {

/// CPU time advances in steps of 10 to 16 ms, so over less than this a single step reads as busy.
constexpr std::uint64_t MIN_SPAN_MS = 400;

}  // namespace

ProcessMap CpuMeter::measure(std::vector<platform::ProcessRecord> records, const Now& now) {
  const std::uint64_t span_ms = read_at_ms_ ? saturating_sub(now.steady_ms, *read_at_ms_) : 0;
  const bool too_soon = read_at_ms_ && span_ms < MIN_SPAN_MS;

  ProcessMap processes(records.size());
  std::unordered_map<Pid, Reading> readings(records.size());
  for (platform::ProcessRecord& record : records) {
    // A process that is new since the last read has used all its time within the span.
    Reading before{};
    const auto known = readings_.find(record.pid);
    if (known != readings_.end() && known->second.started_at_ms == record.started_at_ms) {
      before = known->second;
    }
    const std::uint64_t used_ms = saturating_sub(record.cpu_time_ms, before.cpu_time_ms);
    const double percent = too_soon ? before.cpu_percent : percent_of(used_ms, span_ms);
    readings[record.pid] = {record.started_at_ms, record.cpu_time_ms, percent};
    processes[record.pid] = {.command = std::move(record.command),
                             .mem_kb = record.mem_kb,
                             .cpu_percent = percent,
                             .pid = record.pid,
                             .ppid = record.ppid,
                             .started_at_ms = record.started_at_ms};
  }
  if (!too_soon) {
    readings_ = std::move(readings);
    read_at_ms_ = now.steady_ms;
  }
  return processes;
}

}  // namespace orvex
