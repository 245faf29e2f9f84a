/*
 * Dates a file or folder, converting Unix milliseconds to the file clock, whose epoch need not be
 * 1970.
 */
#include <chrono>
#include <filesystem>

#include "support/temp_folder.h"

namespace orvex::test {

void TempFolder::set_mtime(std::string_view name, std::uint64_t unix_ms) const {
  const std::chrono::sys_time<std::chrono::nanoseconds> time{std::chrono::milliseconds(unix_ms)};
  std::filesystem::last_write_time(path(name), std::chrono::file_clock::from_sys(time));
}

}  // namespace orvex::test
