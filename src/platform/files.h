#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/types.h"
#include "platform/handle.h"

namespace orvex::platform {

enum class FileKind : std::uint8_t { Regular, Folder, Link, Other };

/// Tells a file from another that later took its name.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t number = 0;

  bool operator==(const FileIdentity&) const = default;
};

struct FileInfo {
  FileKind kind = FileKind::Other;
  std::uint64_t size = 0;
  /// Since the Unix epoch; 0 when earlier.
  std::uint64_t mtime_ns = 0;
  FileIdentity identity;

  std::uint64_t mtime_ms() const { return mtime_ns / 1'000'000; }
  bool operator==(const FileInfo&) const = default;
};

/// What `path` leads to, following links.
std::optional<FileInfo> file_info(const Path& path);
/// The entry itself, not following a link. A junction is a link.
std::optional<FileInfo> entry_info(const Path& path);
/// Whether `path` leads to a folder, following links.
bool is_folder(const Path& path);

/// The absolute path of a folder, without "." and ".." and, on Linux, without links.
std::optional<Path> real_folder(const Path& path);

/// The file that is always empty.
Path null_device();

struct FolderEntry {
  std::string name;
  /// Of the entry itself, not of what a link leads to.
  FileKind kind;
};

/// A folder's entries in the system's order, without "." and ".."; none when it cannot be listed.
std::vector<FolderEntry> list_folder(const Path& folder);
/// The same entries, one at a time, for a folder that may hold a great many.
void visit_folder(const Path& folder, const std::function<void(const FolderEntry&)>& visit);

/// A regular file open for reading. Its owner can still write, rename and delete it.
class File {
 public:
  /// Fails on anything but a regular file, without blocking on it.
  static Result<File> open(const Path& path);

  /// As it was when the file was opened.
  const FileInfo& info() const { return info_; }
  /// Fills `buffer` from `offset` on and gives the count, which is short only at the file's end.
  Result<std::size_t> read_at(std::uint64_t offset, std::span<char> buffer) const;

 private:
  File(Handle handle, const FileInfo& info) : handle_(std::move(handle)), info_(info) {}

  Handle handle_;
  FileInfo info_;
};

/// All of a regular file. Meant for small files: one above `max_size` is an `overflowed` error.
Result<std::string> read_file(const Path& path, std::uint64_t max_size = 16 << 20);

/// Fails when the parent is missing or the name is taken.
Result<> create_folder(const Path& folder);
/// Creates the folder and its missing parents.
Result<> create_folders(const Path& folder);

/// Closes a folder to other users, if it can.
void make_private(const Path& folder);
Result<> create_private_folder(const Path& folder);

enum class FileUse : std::uint8_t { Data, Program, Private };

/// Gives `path` this content, all at once or not at all: it is written beside the target, flushed
/// and renamed over it. A link stays a link and the file keeps its mode; a `Program` becomes
/// executable too, and a `Private` one its owner's alone. A file that may not be written is not
/// replaced.
Result<> replace_file(const Path& path, std::string_view content, FileUse use = FileUse::Data);

/// Held from `take` until it is destroyed; meanwhile another `take` of the same file, in any
/// process, waits. The system lets go of it when its process ends.
class FileLock {
 public:
  /// Creates the file if it is missing, and waits for the lock.
  static Result<FileLock> take(const Path& path);

 private:
  explicit FileLock(Handle handle) : handle_(std::move(handle)) {}

  Handle handle_;
};

/// Creates an empty private file in the temporary folder, named with six random characters
/// between `prefix` and `suffix`.
Result<Path> create_temp_file(std::string_view prefix, std::string_view suffix);
/// Removes a file if it can.
void remove_file(const Path& path);

}  // namespace orvex::platform
