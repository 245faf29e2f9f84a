#include "platform/host.h"

#include "base/numbers.h"
#include "platform/windows/win32.h"

namespace orvex::platform {

// Windows keeps no load average.
HostSample read_host_sample() {
  HostSample sample;
  if (FILETIME idle{}, kernel{}, user{}; ::GetSystemTimes(&idle, &kernel, &user)) {
    // Idle time is counted as part of the kernel's.
    sample.cpu_total = ticks_of(kernel) + ticks_of(user);
    sample.cpu_busy = saturating_sub(sample.cpu_total, ticks_of(idle));
  }
  if (MEMORYSTATUSEX memory{.dwLength = sizeof memory}; ::GlobalMemoryStatusEx(&memory)) {
    sample.mem_total_kb = memory.ullTotalPhys >> 10;
    sample.mem_available_kb = memory.ullAvailPhys >> 10;
  }
  return sample;
}

}  // namespace orvex::platform
