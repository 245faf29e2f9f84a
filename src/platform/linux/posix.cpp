/*
 * Wraps the system calls that the Linux code shares: writing in full, reading files and links, and
 * looking up a process's descriptors under /proc. Failures come back as false, as an empty
 * optional or as an `Error` built from `errno`. Interrupted reads and writes are repeated.
 */
#include "platform/linux/posix.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <system_error>

#include "platform/files.h"

namespace orvex::platform {

Handle::~Handle() {
  if (*this) ::close(fd_of(*this));
}

// The flag beside the message marks a file that does not exist, and no other failure.
Error system_error(int number) {
  return {std::generic_category().message(number), number == ENOENT};
}

bool try_write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto count = retry([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (count >= 0) {
      // A write may take only part of the bytes, so the rest goes round again.
      bytes.remove_prefix(count);
    } else if (errno == EAGAIN) {
      // Another program may have left a stream that we share with it non-blocking.
      pollfd writable{fd, POLLOUT, 0};
      ::poll(&writable, 1, -1);
    } else {
      return false;
    }
  }
  return true;
}

Result<> write_all(int fd, std::string_view bytes) {
  // `errno` is read as the default argument, right after the failed write, before another call can
  // change it.
  return try_write_all(fd, bytes) ? Result<>() : system_error();
}

std::optional<std::string> read_proc_file(const Path& path) {
  const Handle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return std::nullopt;
  std::string content;
  std::array<char, 4096> buffer;
  while (true) {
    const auto count = retry([&] { return ::read(fd_of(file), buffer.data(), buffer.size()); });
    if (count < 0) return std::nullopt;
    content.append(buffer.data(), count);
    // The kernel hands over all the lines that fit, so this was the end. Asking again would cost
    // as much as the first read.
    if (static_cast<std::size_t>(count) < buffer.size() / 2) return content;
  }
}

std::optional<Path> read_link(const Path& path) {
  std::array<char, PATH_MAX> target;
  const auto size = ::readlink(path.c_str(), target.data(), target.size());
  if (size < 0) return std::nullopt;
  // The system call adds no closing NUL, so the length must be passed on.
  return Path(target.data(), size);
}

Path proc_path(Pid pid, std::string_view name) {
  return ("/proc/" + std::to_string(pid) + '/').append(name);
}

std::vector<std::string> descriptor_targets(Pid pid) {
  const Path folder = proc_path(pid, "fd/");
  std::vector<std::string> targets;
  for (const FolderEntry& entry : list_folder(folder)) {
    // A descriptor may be closed between the listing and this read; it is then skipped.
    if (auto target = read_link(folder + entry.name)) targets.push_back(std::move(*target));
  }
  return targets;
}

}  // namespace orvex::platform
