#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/types.h"

// What the reading of the process table and the ending of one process both ask of /proc.
namespace orvex::platform {

/// The fields of /proc/PID/stat that follow the name, by their numbers in proc(5).
class StatLine {
 public:
  static constexpr int STATE = 3, PPID = 4, UTIME = 14, STIME = 15, THREADS = 20, START = 22,
                       RSS = 24;

  explicit StatLine(std::string_view line);

  std::string_view name() const { return name_; }
  std::uint64_t number(int field) const;
  bool is_running() const;
  /// Unix time, computed alike in every read, so that with the pid it names one process.
  std::uint64_t started_at_ms() const;

 private:
  std::string_view name_;
  std::array<std::string_view, RSS + 1> fields_;
};

std::uint64_t ticks_to_ms(std::uint64_t ticks);

/// The arguments joined by blanks, or the name when there are none.
std::string read_command(Pid pid, std::string_view name);

}  // namespace orvex::platform
