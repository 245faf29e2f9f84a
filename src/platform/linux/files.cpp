/*
 * Implements the path, file and folder primitives with POSIX calls. Looking up a path and opening
 * a file both convert their status through `info_of`, so the two give comparable `FileInfo`
 * values, with device and inode as identity. Owning objects close descriptors and folder streams
 * on every early return. Failures come back as an error or an empty optional, but `visit_folder`,
 * `make_private` and `remove_file` report nothing.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/environment.h"
#include "platform/linux/posix.h"
#include "platform/path.h"

namespace orvex::platform {
namespace {

FileKind kind_of(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  return S_ISLNK(mode) ? FileKind::Link : FileKind::Other;
}

FileInfo info_of(const struct stat& status) {
  const timespec& time = status.st_mtim;
  // Negative seconds would wrap around in the unsigned result, so they become 0. A time of 2 s and
  // 5 ns gives 2'000'000'005.
  return {.kind = kind_of(status.st_mode),
          .size = static_cast<std::uint64_t>(status.st_size),
          .mtime_ns = time.tv_sec < 0 ? 0 : time.tv_sec * 1'000'000'000ULL + time.tv_nsec,
          .identity = {status.st_dev, status.st_ino}};
}

/// The system would read such a path only up to its NUL, and so reach another file.
bool has_nul(const Path& path) { return path.find('\0') != Path::npos; }

std::optional<FileInfo> stat_path(const Path& path, int flags) {
  struct stat status {};
  if (has_nul(path) || ::fstatat(AT_FDCWD, path.c_str(), &status, flags) != 0) return std::nullopt;
  return info_of(status);
}

struct CloseFolder {
  void operator()(DIR* folder) const { ::closedir(folder); }
};

}  // namespace

std::string_view path_separators() { return "/"; }

bool same_component(std::string_view a, std::string_view b) { return a == b; }

std::size_t root_size(std::string_view path) { return path.starts_with('/') ? 1 : 0; }

// A link whose target is missing gives nothing here, while `entry_info` still describes the link.
std::optional<FileInfo> file_info(const Path& path) { return stat_path(path, 0); }

std::optional<FileInfo> entry_info(const Path& path) {
  return stat_path(path, AT_SYMLINK_NOFOLLOW);
}

Path null_device() { return "/dev/null"; }

std::optional<Path> real_folder(const Path& path) {
  std::array<char, PATH_MAX> real;
  // `is_folder` also turns away a path with a NUL, so `realpath` sees the whole of it.
  if (!is_folder(path) || ::realpath(path.c_str(), real.data()) == nullptr) return std::nullopt;
  return real.data();
}

void visit_folder(const Path& folder, const std::function<void(const FolderEntry&)>& visit) {
  const std::unique_ptr<DIR, CloseFolder> listing(has_nul(folder) ? nullptr
                                                                  : ::opendir(folder.c_str()));
  if (!listing) return;
  // One entry is reused for the whole listing, so a visitor must copy what it wants to keep.
  FolderEntry each{};
  while (const dirent* entry = ::readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    each.name = name;
    // Some file systems leave the type unknown; only then is a separate lookup needed. Neither way
    // follows links.
    if (entry->d_type != DT_UNKNOWN) {
      each.kind = kind_of(DTTOIF(entry->d_type));
    } else if (const auto info = entry_info(join_path(folder, name))) {
      each.kind = info->kind;
    } else {
      // The entry can no longer be looked up, for instance because it was removed during the
      // listing.
      continue;
    }
    visit(each);
  }
}

Result<File> File::open(const Path& path) {
  if (has_nul(path)) return system_error(EINVAL);
  // `O_NONBLOCK` keeps a FIFO without a writer from holding up the open, and `O_NOCTTY` keeps a
  // terminal from becoming the controlling one. The type is then checked on the descriptor, so a
  // renamed path cannot change the answer.
  Handle handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat status {};
  if (!handle || ::fstat(fd_of(handle), &status) != 0) return system_error();
  if (!S_ISREG(status.st_mode)) return Error{"not a regular file"};
  return File(std::move(handle), info_of(status));
}

Result<std::size_t> File::read_at(std::uint64_t offset, std::span<char> buffer) const {
  std::size_t filled = 0;
  // One `pread` may give less than was asked, so only a count of 0 means the end. With 10 bytes
  // wanted at offset 4 of a 9-byte file, it reads 5, then 0, and returns 5.
  while (filled < buffer.size()) {
    const auto count = retry([&] {
      return ::pread(fd_of(handle_), buffer.data() + filled, buffer.size() - filled,
                     static_cast<off_t>(offset + filled));
    });
    if (count < 0) return system_error();
    if (count == 0) break;
    filled += count;
  }
  return filled;
}

Result<> create_folder(const Path& folder) {
  return ::mkdir(folder.c_str(), 0777) == 0 ? Result<>() : system_error();
}

void make_private(const Path& folder) {
  struct stat status {};
  // Drops the group's and others' bits and keeps the rest: 0755 becomes 0700.
  if (::stat(folder.c_str(), &status) == 0 && (status.st_mode & 077) != 0) {
    ::chmod(folder.c_str(), status.st_mode & 07700);
  }
}

Result<FileLock> FileLock::take(const Path& path) {
  if (has_nul(path)) return system_error(EINVAL);
  Handle handle(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW, 0600));
  if (!handle) return system_error();
  // The lock belongs to this opening of the file, so a second `take` within the same process waits
  // too.
  if (retry([&] { return ::flock(fd_of(handle), LOCK_EX); }) != 0) return system_error();
  return FileLock(std::move(handle));
}

Result<Path> create_temp_file(std::string_view prefix, std::string_view suffix) {
  const std::string folder = env_var("TMPDIR").value_or("");
  Path path = join_path(folder.empty() ? "/tmp" : folder, prefix).append("XXXXXX").append(suffix);
  // Replaces the six X's inside `path` itself, and needs the suffix's length to find them: 4 for
  // ".txt". The descriptor is closed on return, but the file stays.
  const Handle file(::mkostemps(path.data(), static_cast<int>(suffix.size()), O_CLOEXEC));
  if (!file) return system_error();
  return path;
}

void remove_file(const Path& path) { ::unlink(path.c_str()); }

}  // namespace orvex::platform
