#pragma once

#include <cstdint>

namespace orvex::platform {

/// The whole machine's figures. What cannot be read is 0.
struct HostSample {
  /// Running totals in any one unit: a share is the ratio of their growth between two samples.
  std::uint64_t cpu_busy = 0;
  std::uint64_t cpu_total = 0;
  std::uint64_t mem_total_kb = 0;
  std::uint64_t mem_available_kb = 0;
  double load1 = 0.0;
};

HostSample read_host_sample();

}  // namespace orvex::platform
