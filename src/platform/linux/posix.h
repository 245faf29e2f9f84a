#pragma once

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/types.h"
#include "platform/handle.h"

// What the Linux files share.
namespace orvex::platform {

inline int fd_of(const Handle& handle) { return static_cast<int>(handle.raw()); }

Error system_error(int number = errno);

/// Repeats a system call that a signal interrupted.
template <class Call>
auto retry(Call call) {
  auto result = call();
  while (result < 0 && errno == EINTR) result = call();
  return result;
}

/// Leaves the reason for a failure in `errno`, and so is safe in a signal handler.
bool try_write_all(int fd, std::string_view bytes);
Result<> write_all(int fd, std::string_view bytes);

/// All of a file under /proc, whose size cannot be asked for.
std::optional<std::string> read_proc_file(const Path& path);
std::optional<Path> read_link(const Path& path);
/// "/proc/<pid>/<name>"
Path proc_path(Pid pid, std::string_view name);
/// What each descriptor of the process leads to: a path, or a text such as "socket:[123]".
std::vector<std::string> descriptor_targets(Pid pid);

}  // namespace orvex::platform
