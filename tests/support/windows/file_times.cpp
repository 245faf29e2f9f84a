/*
 * Dates a file or folder through SetFileTime, and throws when it cannot be opened or dated.
 */
#include <stdexcept>

#include "platform/windows/win32.h"
#include "support/temp_folder.h"

namespace orvex::test {

/// The standard library's own call cannot date a folder here.
void TempFolder::set_mtime(std::string_view name, std::uint64_t unix_ms) const {
  const platform::Handle file =
      platform::open_shared(platform::native_path(path(name)), FILE_WRITE_ATTRIBUTES);
  constexpr std::uint64_t ticks_before_1970 = 116'444'736'000'000'000;
  // A tick is 100 nanoseconds, so 1000 ms come to 10'000'000 ticks after 1970. FILETIME takes the
  // low and high 32 bits apart.
  const std::uint64_t ticks = unix_ms * 10'000 + ticks_before_1970;
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  if (!file || !::SetFileTime(platform::raw(file), nullptr, nullptr, &time)) {
    throw std::runtime_error("cannot date " + path(name));
  }
}

}  // namespace orvex::test
