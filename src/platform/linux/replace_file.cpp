#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <random>

#include "platform/files.h"
#include "platform/linux/posix.h"
#include "platform/path.h"

namespace orvex::platform {
namespace {

/// Where a chain of links ends, whether or not a file lies there yet.
Result<Path> link_target(Path path) {
  constexpr int max_links = 40;
  for (int i = 0; i < max_links; ++i) {
    const auto target = read_link(path);
    if (!target) return path;
    path = target->starts_with('/') ? *target : join_path(parent_path(path).value_or(""), *target);
  }
  return system_error(ELOOP);
}

/// The status of the file to be replaced, or nothing when there is none yet.
Result<std::optional<struct stat>> replaceable_file(const Path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) return system_error();
    return {};
  }
  if (!S_ISREG(status.st_mode)) return Error{"not a regular file"};
  if (::access(path.c_str(), W_OK) != 0) return system_error();
  return std::optional(status);
}

Result<> take_over_mode(int fd, const struct stat& old, FileUse use) {
  // Only root may give a file away; for anyone else the new file is theirs.
  [[maybe_unused]] const int given = ::fchown(fd, old.st_uid, old.st_gid);
  mode_t mode = old.st_mode & 07777;
  if (use == FileUse::Program) mode |= S_IXUSR | (mode & 0444) >> 2;
  if (use == FileUse::Private) mode &= 0700;
  return ::fchmod(fd, mode) == 0 ? Result<>() : system_error();
}

}  // namespace

Result<> replace_file(const Path& path, std::string_view content, FileUse use) {
  const auto target = link_target(path);
  if (!target) return target.error();
  const auto old = replaceable_file(*target);
  if (!old) return old.error();

  // The name is unique because several monitors may save at once. A stand-in for an existing
  // file is private until it has that file's mode.
  const Path temporary = fmt::format("{}.{:08x}.tmp", *target, std::random_device()());
  const mode_t new_mode = use == FileUse::Program ? 0777 : 0666;
  const Handle file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           *old || use == FileUse::Private ? 0600 : new_mode));
  if (!file) return system_error();

  Result<> outcome = write_all(fd_of(file), content);
  if (outcome && *old) outcome = take_over_mode(fd_of(file), **old, use);
  if (outcome && ::fsync(fd_of(file)) != 0) outcome = system_error();
  if (outcome && std::rename(temporary.c_str(), target->c_str()) != 0) outcome = system_error();
  if (!outcome) remove_file(temporary);
  return outcome;
}

}  // namespace orvex::platform
