#include <fmt/core.h>

#include <random>

#include "platform/files.h"
#include "platform/windows/win32.h"

namespace orvex::platform {
namespace {

/// The file to be written, and what it takes over from the one that lies there now.
struct Target {
  Path path;
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  /// Who may use it; empty to leave that to the folder.
  std::vector<char> security;
};

std::vector<char> security_of(const Handle& file) {
  DWORD size = 0;
  ::GetKernelObjectSecurity(raw(file), DACL_SECURITY_INFORMATION, nullptr, 0, &size);
  std::vector<char> security(size);
  const bool read =
      ::GetKernelObjectSecurity(raw(file), DACL_SECURITY_INFORMATION, security.data(), size, &size);
  return read ? security : std::vector<char>();
}

Result<Target> find_target(const Path& path) {
  const auto entry = entry_info(path);
  if (!entry) return Target{path};
  if (const auto info = file_info(path); info && info->kind != FileKind::Regular) {
    return Error{"not a regular file"};
  }
  // This fails on a file that may not be written, and on a link that leads nowhere.
  const Handle file = open_shared(native_path(path), GENERIC_READ | GENERIC_WRITE);
  BY_HANDLE_FILE_INFORMATION status{};
  if (!file || !::GetFileInformationByHandle(raw(file), &status)) return system_error();
  if ((status.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0) {
    return system_error(ERROR_ACCESS_DENIED);
  }

  constexpr DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ENCRYPTED;
  Target target{path, status.dwFileAttributes & kept, security_of(file)};
  if (entry->kind != FileKind::Link) return target;
  target.path = narrow(filled_text([&](wchar_t* buffer, DWORD size) {
    return ::GetFinalPathNameByHandleW(raw(file), buffer, size, 0);
  }));
  if (target.path.empty()) return system_error();
  return target;
}

/// Windows refuses to rename over a file while anyone has it open, as a reader or a virus scanner
/// may for a moment.
Result<> rename_over(const std::wstring& from, const std::wstring& to) {
  for (int tries_left = 10;; --tries_left) {
    if (::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return {};
    const DWORD error = ::GetLastError();
    const bool in_use = error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
    if (!in_use || tries_left == 0) return system_error(error);
    ::Sleep(20);
  }
}

}  // namespace

// Windows has no mark for a file that may be run.
Result<> replace_file(const Path& path, std::string_view content, FileUse /*use*/) {
  auto target = find_target(path);
  if (!target) return target.error();

  // The name is unique because several monitors may save at once.
  const Path temporary = fmt::format("{}.{:08x}.tmp", target->path, std::random_device()());
  SECURITY_ATTRIBUTES security{sizeof security,
                               target->security.empty() ? nullptr : target->security.data(), FALSE};
  Handle file = own(::CreateFileW(native_path(temporary).c_str(), GENERIC_WRITE, 0, &security,
                                  CREATE_NEW, target->attributes, nullptr));
  if (!file) return system_error();

  Result<> outcome = write_all(raw(file), content);
  if (outcome && !::FlushFileBuffers(raw(file))) outcome = system_error();
  file = Handle();
  if (outcome) outcome = rename_over(native_path(temporary), native_path(target->path));
  if (!outcome) remove_file(temporary);
  return outcome;
}

}  // namespace orvex::platform
