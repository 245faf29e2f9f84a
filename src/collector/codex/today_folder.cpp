/*
 * Keeps from tick to tick the JSON Lines files of a folder that are worth reading. A tick calls
 * begin_tick, works on the files it returns, then calls end_tick, which lets go of those without
 * use and remembers their infos in ruled_out_. The next listing skips files whose infos still
 * match. Since end_tick reads through each file's rollout pointer, it must run before the store's
 * own end_tick.
 */
#include "collector/codex/today_folder.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "collector/codex/rollout_files.h"
#include "platform/path.h"

namespace orvex {
namespace {

/// The order in which the files ruled out are kept.
auto order_of(const platform::FileInfo& info) {
  // Size and time are part of the key, so a file written to since no longer matches its record and
  // is tried again.
  return std::tuple(info.identity.device, info.identity.number, info.size, info.mtime_ns,
                    info.kind);
}

}  // namespace

const std::vector<TodayFile>& TodayFolder::begin_tick(const Path& folder, const Now& now,
                                                      std::uint64_t since_ms, const InUse& may_take,
                                                      RolloutStore& store) {
  if (stamp_.is_stale(folder, now.unix_ms)) list(folder, since_ms, may_take);
  // Last tick's pointers have expired, so each file is looked up anew. One that the store does not
  // find is gone from here until the next listing.
  std::erase_if(files_, [&](TodayFile& file) {
    file.rollout = store.find(file.path);
    return file.rollout == nullptr;
  });
  return files_;
}

void TodayFolder::end_tick(std::uint64_t since_ms, const InUse& in_use) {
  const std::size_t known = ruled_out_.size();
  std::erase_if(files_, [&](const TodayFile& file) {
    if (file.is_newest || in_use(file)) return false;
    // Older files need no record, as list passes over them by their time.
    if (file.rollout->modified_ms() >= since_ms) ruled_out_.push_back(file.rollout->info());
    return true;
  });
  // The binary search in list relies on this order.
  if (ruled_out_.size() > known) std::ranges::sort(ruled_out_, {}, order_of);
}

void TodayFolder::look_again() {
  stamp_.forget();
  ruled_out_.clear();
}

void TodayFolder::list(const Path& folder, std::uint64_t since_ms, const InUse& may_take) {
  const std::vector<platform::FolderEntry> entries = platform::list_folder(folder);
  const auto file_of = [&](std::size_t entry) {
    const std::string& name = entries[entry].name;
    return TodayFile{.path = platform::join_path(folder, name),
                     .is_rollout = is_rollout_name(name),
                     .is_link = entries[entry].kind == platform::FileKind::Link};
  };
  const auto newest_first = [](const auto& each) { return each.first.mtime_ns; };
  // Only the records met again below move back, so those of deleted or changed files do not pile
  // up.
  std::vector<platform::FileInfo> ruled_out = std::exchange(ruled_out_, {});
  // Of the entries, by their files' infos.
  std::vector<std::pair<platform::FileInfo, std::size_t>> candidates;
  std::vector<std::pair<platform::FileInfo, std::size_t>> newest;
  for (std::size_t entry = 0; entry < entries.size(); ++entry) {
    if (!platform::stem_if_extension(entries[entry].name, "jsonl")) continue;
    const auto info = platform::file_info(platform::join_path(folder, entries[entry].name));
    if (!info || info->kind != platform::FileKind::Regular) continue;
    if (entries[entry].kind != platform::FileKind::Link) {
      // The newest few are kept as they come, so that a full folder's infos are never held.
      newest.emplace_back(*info, entry);
      // With newest_ at 2 and times 5, 9, 7, the list goes 5, then 9 5, then 9 7 5, and 5 is
      // dropped.
      std::ranges::stable_sort(newest, std::greater(), newest_first);
      if (newest.size() > newest_) newest.pop_back();
    }
    // Checked only after the newest are noted, since those stay whatever their age.
    if (info->mtime_ms() < since_ms) continue;
    if (std::ranges::binary_search(ruled_out, order_of(*info), {}, order_of)) {
      ruled_out_.push_back(*info);
    } else {
      candidates.emplace_back(*info, entry);
    }
  }
  // Newest first, so that only as many are taken as are of use.
  std::ranges::stable_sort(candidates, std::greater(), newest_first);
  files_.clear();
  for (const auto& [info, entry] : candidates) {
    TodayFile file = file_of(entry);
    if (try_out(file, info, may_take)) files_.push_back(std::move(file));
  }
  for (const auto& [info, entry] : newest) {
    TodayFile file = file_of(entry);
    const auto known = std::ranges::find(files_, file.path, &TodayFile::path);
    (known == files_.end() ? files_.emplace_back(std::move(file)) : *known).is_newest = true;
  }
  std::ranges::sort(ruled_out_, {}, order_of);
  ruled_out_.shrink_to_fit();
}

bool TodayFolder::try_out(TodayFile& file, const platform::FileInfo& info, const InUse& may_take) {
  // Not in the store, which would keep what it learns of every file until the tick ends.
  Rollout trial(file.path, info);
  file.rollout = &trial;
  const bool taken = may_take(file);
  // The trial dies with this call, so its address must not leave with the file.
  file.rollout = nullptr;
  if (!taken) ruled_out_.push_back(info);
  return taken;
}

}  // namespace orvex
