#include "collector/folder_stamp.h"

#include "base/numbers.h"

namespace orvex {
namespace {

/// Two seconds, as the coarsest file systems keep.
constexpr std::uint64_t SETTLING_MS = 2000;

}  // namespace

bool FolderStamp::is_stale(const Path& folder, std::uint64_t now_ms) {
  auto info = platform::file_info(folder);
  if (seen_ && seen_->folder == folder && seen_->info == info) return false;
  const bool settled = !info || saturating_add(info->mtime_ms(), SETTLING_MS) <= now_ms;
  if (settled) {
    seen_ = Seen{folder, info};
  } else {
    seen_.reset();
  }
  return true;
}

}  // namespace orvex
