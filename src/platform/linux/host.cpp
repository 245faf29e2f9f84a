#include "platform/host.h"

#include <cstdlib>

#include "base/numbers.h"
#include "base/text.h"
#include "platform/linux/posix.h"

namespace orvex::platform {
namespace {

/// The first `count` numbers after the label of the line that starts with it; 0 for missing ones.
std::vector<std::uint64_t> numbers_after(std::string_view text, std::string_view label,
                                         std::size_t count) {
  std::vector<std::uint64_t> numbers;
  while (const auto line = next_line(text)) {
    if (!line->starts_with(label)) continue;
    for (const std::string_view word : split_words(line->substr(label.size()))) {
      numbers.push_back(parse_integer<std::uint64_t>(word).value_or(0));
    }
    break;
  }
  numbers.resize(count);
  return numbers;
}

}  // namespace

HostSample read_host_sample() {
  HostSample sample;
  // user, nice, system, idle, iowait, irq, softirq, steal; guest time is already part of user.
  const auto times = numbers_after(read_proc_file("/proc/stat").value_or(""), "cpu ", 8);
  for (const std::uint64_t time : times) sample.cpu_total += time;
  sample.cpu_busy = sample.cpu_total - times[3] - times[4];

  const std::string memory = read_proc_file("/proc/meminfo").value_or("");
  sample.mem_total_kb = numbers_after(memory, "MemTotal:", 1)[0];
  sample.mem_available_kb = numbers_after(memory, "MemAvailable:", 1)[0];

  sample.load1 = std::strtod(read_proc_file("/proc/loadavg").value_or("").c_str(), nullptr);
  return sample;
}

}  // namespace orvex::platform
