#include "platform/files.h"

#include <fmt/core.h>

#include <algorithm>
#include <memory>
#include <random>

#include "platform/path.h"
#include "platform/windows/file_kind.h"
#include "platform/windows/win32.h"

namespace orvex::platform {
namespace {

std::optional<FileInfo> info_of(const Handle& file) {
  if (!file) return std::nullopt;
  if (::GetFileType(raw(file)) != FILE_TYPE_DISK) return FileInfo{.kind = FileKind::Other};
  BY_HANDLE_FILE_INFORMATION status{};
  if (!::GetFileInformationByHandle(raw(file), &status)) return std::nullopt;
  FILE_ATTRIBUTE_TAG_INFO reparse{};
  if ((status.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    ::GetFileInformationByHandleEx(raw(file), FileAttributeTagInfo, &reparse, sizeof reparse);
  }
  return FileInfo{.kind = kind_of(status.dwFileAttributes, reparse.ReparseTag),
                  .size = std::uint64_t{status.nFileSizeHigh} << 32 | status.nFileSizeLow,
                  .mtime_ns = unix_ns(ticks_of(status.ftLastWriteTime)),
                  .identity = {status.dwVolumeSerialNumber,
                               std::uint64_t{status.nFileIndexHigh} << 32 | status.nFileIndexLow}};
}

struct CloseListing {
  void operator()(HANDLE listing) const { ::FindClose(listing); }
};

}  // namespace

// A folder's listing lags behind a file that is being written, so these ask the file itself.
std::optional<FileInfo> file_info(const Path& path) {
  return info_of(open_shared(native_path(path), FILE_READ_ATTRIBUTES));
}

std::optional<FileInfo> entry_info(const Path& path) {
  return info_of(
      open_shared(native_path(path), FILE_READ_ATTRIBUTES, FILE_FLAG_OPEN_REPARSE_POINT));
}

Path null_device() { return "NUL"; }

std::optional<Path> real_folder(const Path& path) {
  return is_folder(path) ? std::optional(narrow(native_path(path))) : std::nullopt;
}

void visit_folder(const Path& folder, const std::function<void(const FolderEntry&)>& visit) {
  if (folder.empty()) return;
  WIN32_FIND_DATAW entry;
  const HANDLE first =
      ::FindFirstFileExW(native_path(join_path(folder, "*")).c_str(), FindExInfoBasic, &entry,
                         FindExSearchNameMatch, nullptr, 0);
  if (first == INVALID_HANDLE_VALUE) return;
  const std::unique_ptr<void, CloseListing> listing(first);
  do {
    const FolderEntry each{narrow(entry.cFileName),
                           kind_of(entry.dwFileAttributes, entry.dwReserved0)};
    if (each.name != "." && each.name != "..") visit(each);
  } while (::FindNextFileW(listing.get(), &entry));
}

Result<File> File::open(const Path& path) {
  Handle handle = open_shared(native_path(path), GENERIC_READ);
  const auto info = info_of(handle);
  if (!info) return system_error();
  if (info->kind != FileKind::Regular) return Error{"not a regular file"};
  return File(std::move(handle), *info);
}

Result<std::size_t> File::read_at(std::uint64_t offset, std::span<char> buffer) const {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset + filled);
    position.OffsetHigh = static_cast<DWORD>((offset + filled) >> 32);
    const auto size = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - filled, 1 << 30));
    DWORD count = 0;
    if (!::ReadFile(raw(handle_), buffer.data() + filled, size, &count, &position) &&
        ::GetLastError() != ERROR_HANDLE_EOF) {
      return system_error();
    }
    if (count == 0) break;
    filled += count;
  }
  return filled;
}

Result<> create_folder(const Path& folder) {
  return ::CreateDirectoryW(native_path(folder).c_str(), nullptr) ? Result<>() : system_error();
}

// A user's application data is closed to others already, and what is made there inherits that.
void make_private(const Path& /*folder*/) {}

Result<FileLock> FileLock::take(const Path& path) {
  Handle handle = own(::CreateFileW(native_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!handle) return system_error();
  // One byte stands for the whole file; a lock may lie past a file's end.
  OVERLAPPED start{};
  if (!::LockFileEx(raw(handle), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &start)) return system_error();
  return FileLock(std::move(handle));
}

Result<Path> create_temp_file(std::string_view prefix, std::string_view suffix) {
  // The folder is the user's own, and so is what is made in it.
  const Path folder =
      narrow(filled_text([](wchar_t* buffer, DWORD size) { return ::GetTempPathW(size, buffer); }));
  std::random_device random;
  while (true) {
    Path path = join_path(folder, fmt::format("{}{:06x}{}", prefix, random() >> 8, suffix));
    const Handle file = own(::CreateFileW(native_path(path).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file) return path;
    if (::GetLastError() != ERROR_FILE_EXISTS) return system_error();
  }
}

void remove_file(const Path& path) { ::DeleteFileW(native_path(path).c_str()); }

}  // namespace orvex::platform
