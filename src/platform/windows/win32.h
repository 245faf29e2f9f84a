#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/types.h"
#include "platform/handle.h"

// What the Windows files share.
namespace orvex::platform {

inline HANDLE raw(const Handle& handle) { return reinterpret_cast<HANDLE>(handle.raw()); }
/// Takes what a call returned, whichever of the system's two values for failure it uses.
inline Handle own(HANDLE handle) {
  return handle == nullptr ? Handle() : Handle(reinterpret_cast<std::intptr_t>(handle));
}

Error system_error(DWORD code = ::GetLastError());

/// Between UTF-8 and UTF-16. What is not valid becomes U+FFFD.
std::wstring widen(std::string_view text);
std::string narrow(std::wstring_view text);

/// The text of a call that fills a buffer and returns the length, or the size it needs when the
/// buffer is too small. Empty when the call fails.
template <class Call>
std::wstring filled_text(Call call) {
  std::wstring text(MAX_PATH, L'\0');
  while (true) {
    const DWORD size = call(text.data(), static_cast<DWORD>(text.size()));
    const bool fitted = size < text.size();
    text.resize(size);
    if (fitted) return text;
  }
}

/// The path as the system wants it: absolute, and marked when it is too long for the classic
/// limit. Empty, which names nothing, when it holds a NUL.
std::wstring native_path(const Path& path);

/// Opens a file or folder that exists, leaving others free to write, rename and delete it.
Handle open_shared(const std::wstring& path, DWORD access, DWORD flags = 0);

/// A time or a span in the system's unit of 100 ns.
inline std::uint64_t ticks_of(const FILETIME& time) {
  return std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
}
/// A system time, which counts from 1601, as nanoseconds since 1970; 0 when earlier.
std::uint64_t unix_ns(std::uint64_t ticks);

Result<> write_all(HANDLE file, std::string_view bytes);
/// A console is given the text as UTF-16, whatever its code page; anything else gets the bytes.
Result<> write_text(HANDLE stream, std::string_view text);

}  // namespace orvex::platform
