#pragma once

#include <optional>

#include "collector/process.h"
#include "platform/processes.h"

namespace orvex {

/// Turns successive reads of the processes' CPU times into shares.
class CpuMeter {
 public:
  ProcessMap measure(std::vector<platform::ProcessRecord> records, const Now& now);

 private:
  struct Reading {
    std::uint64_t started_at_ms;
    std::uint64_t cpu_time_ms;
    double cpu_percent;
  };

  std::unordered_map<Pid, Reading> readings_;
  std::optional<std::uint64_t> read_at_ms_;
};

class ProcessTable {
 public:
  ProcessMap read_process_table(const Now& now) { return meter_.measure(reader_.read(), now); }
  /// Of a process of the last read.
  bool is_another_users(Pid pid) { return reader_.is_another_users(pid); }

 private:
  platform::ProcessReader reader_;
  CpuMeter meter_;
};

}  // namespace orvex
