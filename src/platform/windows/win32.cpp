/*
 * Wraps the system calls that the Windows code shares: closing handles, wording errors, converting
 * text, paths and times, and writing. Text is UTF-8 inside the program and becomes UTF-16 at the
 * calls. Failures come back as an `Error`, an empty text or an empty handle, so `system_error`
 * must be called before another call replaces the last error.
 */
#include "platform/windows/win32.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>

#include "base/numbers.h"
#include "base/text.h"

namespace orvex::platform {

Handle::~Handle() {
  if (*this) ::CloseHandle(platform::raw(*this));
}

Error system_error(DWORD code) {
  std::array<wchar_t, 512> buffer;
  const DWORD size = ::FormatMessageW(
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
      nullptr, code, 0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
  const std::string text(trim(narrow({buffer.data(), size})));
  // The second value tells a missing file or folder from other failures.
  return {text.empty() ? fmt::format("system error {}", code) : text,
          code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND};
}

std::wstring widen(std::string_view text) {
  // UTF-16 never needs more units than UTF-8 has bytes, so one call is enough.
  std::wstring wide(text.size(), L'\0');
  wide.resize(::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                    wide.data(), static_cast<int>(wide.size())));
  return wide;
}

std::string narrow(std::wstring_view text) {
  // One unit takes at most 3 bytes; a surrogate pair takes 4 for its two units.
  std::string bytes(text.size() * 3, '\0');
  bytes.resize(::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                     bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                     nullptr));
  return bytes;
}

std::wstring native_path(const Path& path) {
  // A folder's path must leave room for a short file name.
  constexpr std::size_t classic_limit = MAX_PATH - 12;
  // The system would stop at the NUL and take the shorter path, which may name another file.
  if (path.find('\0') != Path::npos) return {};
  const std::wstring wide = widen(path);
  std::wstring full = filled_text([&](wchar_t* buffer, DWORD size) {
    return ::GetFullPathNameW(wide.c_str(), size, buffer, nullptr);
  });
  if (full.size() < classic_limit || full.starts_with(LR"(\\?\)")) return full;
  // The marker turns off the resolving of "." and "..", so it is added only to the full path.
  // "\\server\share" becomes "\\?\UNC\server\share", and "C:\a" becomes "\\?\C:\a".
  return full.starts_with(LR"(\\)") ? full.replace(0, 2, LR"(\\?\UNC\)") : LR"(\\?\)" + full;
}

Handle open_shared(const std::wstring& path, DWORD access, DWORD flags) {
  // Without the backup flag, a folder could not be opened.
  return own(::CreateFileW(path.c_str(), access,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | flags, nullptr));
}

std::uint64_t unix_ns(std::uint64_t ticks) {
  constexpr std::uint64_t ticks_at_1970 = 116'444'736'000'000'000;
  return saturating_sub(ticks, ticks_at_1970) * 100;
}

Result<> write_all(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    // Pieces of at most 1 MiB keep the size within a `DWORD`.
    const auto size = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    DWORD count = 0;
    if (!::WriteFile(file, bytes.data(), size, &count, nullptr)) return system_error();
    bytes.remove_prefix(count);
  }
  return {};
}

Result<> write_text(HANDLE stream, std::string_view text) {
  // Asking for the mode fails on a file or pipe, which is how a console is recognised.
  if (DWORD mode = 0; !::GetConsoleMode(stream, &mode)) return write_all(stream, text);
  const std::wstring wide = widen(text);
  for (std::wstring_view rest = wide; !rest.empty();) {
    DWORD count = 0;
    if (!::WriteConsoleW(stream, rest.data(), static_cast<DWORD>(rest.size()), &count, nullptr)) {
      return system_error();
    }
    rest.remove_prefix(count);
  }
  return {};
}

}  // namespace orvex::platform
