/*
 * Collects the paths of rollouts from the files a process holds open, from its working folder, or
 * from a recursive walk that serves both the search by session id and the search by age. Each way
 * filters by is_rollout_name, so a file with another name is not returned. Nothing is kept between
 * calls.
 */
#include "collector/codex/rollout_files.h"

#include <fmt/core.h>

#include <algorithm>
#include <functional>
#include <iterator>

#include "base/numbers.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/processes.h"

namespace orvex {
namespace {

std::vector<Path> without_repeats(std::vector<Path> paths) {
  // unique drops only equal neighbours, so the paths must be sorted first. Callers get them in
  // path order.
  std::ranges::sort(paths);
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

void for_each_rollout(const Path& folder, const std::function<void(const Path&)>& visit) {
  for (const platform::FolderEntry& entry : platform::list_folder(folder)) {
    const Path path = platform::join_path(folder, entry.name);
    // Only real folders are entered, so a link cannot lead the walk in a circle.
    if (entry.kind == platform::FileKind::Folder) for_each_rollout(path, visit);
    if (entry.kind == platform::FileKind::Regular && is_rollout_name(entry.name)) visit(path);
  }
}

}  // namespace

bool is_rollout_name(std::string_view name) {
  return name.starts_with("rollout-") && name.ends_with(".jsonl") && is_valid_utf8(name);
}

bool is_younger_than(std::uint64_t modified_ms, std::uint64_t secs, const Now& now) {
  // Whole seconds are compared: with a limit of 60, an age of 59,999 ms is younger and one of
  // 60,000 ms is not. A time ahead of the clock gives an age of 0.
  return saturating_sub(now.unix_ms, modified_ms) / 1000 < secs;
}

Path codex_today_dir(const Path& sessions_dir, const Now& now) {
  const CivilTime today = local_time(now);
  // Month and day are padded to two digits, so 7 March ends in 03 and 07.
  return platform::join_path(sessions_dir, fmt::format("{:04}", today.year),
                             fmt::format("{:02}", today.month), fmt::format("{:02}", today.day));
}

std::vector<Path> held_rollouts(Pid pid) {
  std::vector<Path> paths = platform::process_open_files(pid);
  std::erase_if(paths,
                [](const Path& path) { return !is_rollout_name(platform::last_name(path)); });
  return without_repeats(std::move(paths));
}

std::vector<Path> working_folder_rollouts(Pid pid) {
  std::vector<Path> paths;
  if (const auto folder = platform::process_working_folder(pid)) {
    for (const platform::FolderEntry& entry : platform::list_folder(*folder)) {
      if (is_rollout_name(entry.name)) paths.push_back(platform::join_path(*folder, entry.name));
    }
  }
  return paths;
}

std::vector<Path> scan_process_rollouts(Pid pid) {
  std::vector<Path> paths = held_rollouts(pid);
  std::ranges::move(working_folder_rollouts(pid), std::back_inserter(paths));
  // A rollout that is held open and also lies in the working folder would otherwise come twice.
  return without_repeats(std::move(paths));
}

std::map<std::string, Path> find_rollouts_of(const Path& folder, const std::set<std::string>& ids) {
  std::map<std::string, Path> found;
  // The walk meets every rollout, so each id's file name ending is made once.
  std::vector<std::pair<std::string, Path*>> endings;
  endings.reserve(ids.size());
  // Indexing creates the entry with an empty path, which is how an id without a file gets into the
  // result. The pointers stay good because a map does not move its entries. The dash keeps an id
  // from matching the tail of a longer one.
  for (const std::string& id : ids) endings.emplace_back('-' + id + ".jsonl", &found[id]);
  for_each_rollout(folder, [&](const Path& path) {
    for (const auto& [ending, its_path] : endings) {
      if (path.ends_with(ending)) *its_path = path;
    }
  });
  return found;
}

std::vector<Path> scan_recent_rollouts(const Path& folder, std::uint64_t max_age_secs,
                                       const Now& now) {
  std::vector<Path> found;
  for_each_rollout(folder, [&](const Path& path) {
    const auto info = platform::file_info(path);
    // The file may have gone since its folder was listed, and then has no info.
    if (info && is_younger_than(info->mtime_ms(), max_age_secs, now)) found.push_back(path);
  });
  return found;
}

}  // namespace orvex
