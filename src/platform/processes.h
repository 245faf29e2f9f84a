#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/types.h"

namespace orvex::platform {

struct ProcessRecord {
  Pid pid = 0;
  /// 0 when the process has no parent.
  Pid ppid = 0;
  /// The command line as valid UTF-8, or the process's name when it has none. Not sanitised.
  std::string command;
  std::uint64_t mem_kb = 0;
  /// User and system time used since the process started.
  std::uint64_t cpu_time_ms = 0;
  /// Unix time; the same in every read, so with the pid it identifies the process.
  std::uint64_t started_at_ms = 0;
};

/// Reads the machine's processes, remembering what makes the next read cheaper.
class ProcessReader {
 public:
  ProcessReader();
  ~ProcessReader();

  /// Every running process that can be read. One that has ended is left out, reaped or not.
  std::vector<ProcessRecord> read();
  /// Whether a process of the last read runs, in any way, as a user other than this program's.
  /// Each process is asked once for as long as its record stays the same.
  bool is_another_users(Pid pid);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

Pid own_pid();

/// Whether the process runs, in any way, as a user other than this program's; asked anew. On
/// Windows also one that may not be opened, where Linux tells every process's user.
bool runs_as_another_user(Pid pid);

/// These give nothing for a process that has ended or may not be inspected.
std::optional<Path> process_working_folder(Pid pid);
/// The program and its arguments; none where `ProcessRecord::command` quotes them.
std::vector<std::string> process_arguments(Pid pid);
/// A variable of the environment that the process started with.
std::optional<std::string> process_env_var(Pid pid, std::string_view name);
/// The files that the process holds open; none where the system does not tell.
std::vector<Path> process_open_files(Pid pid);

enum class Ending : std::uint8_t { Ask, Force };

/// A process as it was seen. A pid alone may since have passed to a process that started later.
struct ProcessIdentity {
  Pid pid = 0;
  /// As `ProcessRecord` has it.
  std::uint64_t started_at_ms = 0;
};

/// Ends the process only while it is the one that was seen and `is_expected` accepts its command
/// line; no process that has started since can receive the ending, whenever it takes the pid.
/// False when nothing was tried, or it ended first; an error, in the system's words, when it
/// refused.
Result<bool> end_process_if(const ProcessIdentity& process, Ending ending,
                            const std::function<bool(std::string_view command)>& is_expected);

}  // namespace orvex::platform
