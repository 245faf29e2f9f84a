#include "io/folder_changes.h"

#include "base/numbers.h"

namespace orvex {
namespace {

/// Some file systems keep times to two seconds.
constexpr std::uint64_t COARSE_TIME_MS = 2000;

}  // namespace

bool FolderChanges::need_listing(const Path& folder, std::uint64_t now_ms) {
  const auto info = platform::file_info(folder);
  if (settled_ && folder == folder_ && info == info_) return false;
  folder_ = folder;
  info_ = info;
  settled_ = !info || saturating_add(info->mtime_ms(), COARSE_TIME_MS) <= now_ms;
  return true;
}

}  // namespace orvex
