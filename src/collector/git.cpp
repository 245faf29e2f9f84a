#include "collector/git.h"

#include "base/numbers.h"
#include "base/parallel.h"
#include "base/text.h"
#include "platform/child.h"
#include "platform/environment.h"
#include "platform/files.h"

namespace orvex {
namespace {

/// A plain `git status` rewrites the index, taking the lock that the agent's own git may need,
/// and runs whatever program the repository names as its file-system monitor.
std::vector<std::pair<std::string, std::string>> read_only_environment() {
  // Ours goes after the settings that the user already passes this way.
  const unsigned given =
      parse_integer<unsigned>(platform::env_var("GIT_CONFIG_COUNT").value_or("")).value_or(0);
  return {{"GIT_OPTIONAL_LOCKS", "0"},
          {"GIT_CONFIG_COUNT", std::to_string(given + 1ULL)},
          {"GIT_CONFIG_KEY_" + std::to_string(given), "core.fsmonitor"},
          {"GIT_CONFIG_VALUE_" + std::to_string(given), "false"}};
}

}  // namespace

GitCounts count_porcelain_changes(std::string_view porcelain) {
  GitCounts counts;
  while (const auto line = next_line(porcelain)) {
    if (line->size() < 2) continue;
    const std::string_view code = line->substr(0, 2);
    if (contains(code, "?") || contains(code, "A")) {
      ++counts.added;
    } else if (contains(code, "M")) {
      ++counts.modified;
    }
  }
  return counts;
}

GitCounts git_change_counts(const Path& folder) {
  if (!platform::is_folder(folder)) return {};
  const auto git = platform::run_child({.program = "git",
                                        .arguments = {"-C", folder, "status", "--porcelain"},
                                        .env_set = read_only_environment()});
  return git && git->success ? count_porcelain_changes(git->out) : GitCounts{};
}

void fill_git_cache(std::map<Path, GitCounts>& cache, const std::vector<Path>& folders) {
  // More at once finish no sooner, and starting them costs this process more.
  constexpr std::size_t max_at_once = 3;
  std::vector<std::pair<const Path, GitCounts>*> missing;
  for (const Path& folder : folders) {
    const auto [entry, is_new] = cache.try_emplace(folder);
    if (is_new) missing.push_back(&*entry);
  }
  for_each_in_parallel(missing.size(), max_at_once, [&](std::size_t index) {
    missing[index]->second = git_change_counts(missing[index]->first);
  });
}

}  // namespace orvex
