#include <sys/syscall.h>
#include <unistd.h>

#include <csignal>

#include "platform/linux/posix.h"
#include "platform/linux/process_stat.h"
#include "platform/processes.h"

namespace orvex::platform {
namespace {

/// Whether the process behind the descriptor is the one that was seen. The descriptor was opened
/// first: a pid taken before then shows another start time, and one taken after it reaches
/// another process, whose start time differs too.
bool is_the_one(const ProcessIdentity& seen,
                const std::function<bool(std::string_view command)>& is_expected) {
  const auto line = read_proc_file(proc_path(seen.pid, "stat"));
  if (!line) return false;
  const StatLine stat(*line);
  return stat.is_running() && stat.started_at_ms() == seen.started_at_ms &&
         is_expected(read_command(seen.pid, stat.name()));
}

}  // namespace

Result<bool> end_process_if(const ProcessIdentity& process, Ending ending,
                            const std::function<bool(std::string_view command)>& is_expected) {
  if (process.pid == 0) return false;
  // While it is open, the descriptor stands for that process alone, even once its pid is reused.
  const Handle pinned(::syscall(SYS_pidfd_open, static_cast<pid_t>(process.pid), 0));
  if (!pinned) return errno == ESRCH ? Result<bool>(false) : system_error();
  if (!is_the_one(process, is_expected)) return false;
  const int signal = ending == Ending::Force ? SIGKILL : SIGTERM;
  if (::syscall(SYS_pidfd_send_signal, fd_of(pinned), signal, nullptr, 0) == 0) return true;
  // It has ended since.
  return errno == ESRCH ? Result<bool>(false) : system_error();
}

}  // namespace orvex::platform
