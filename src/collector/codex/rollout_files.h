#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/time.h"
#include "base/types.h"

// Where rollout files are found. Nothing here reads one, and all of it may run on any thread.
namespace orvex {

bool is_rollout_name(std::string_view name);

/// Whether a file was written less than `secs` ago, or in the future.
bool is_younger_than(std::uint64_t modified_ms, std::uint64_t secs, const Now& now);

/// The folder in which Codex begins today's rollouts, named by the local date.
Path codex_today_dir(const Path& sessions_dir, const Now& now);

/// The rollouts that a process holds open; none where the system does not tell.
std::vector<Path> held_rollouts(Pid pid);
/// The rollouts in a process's working folder, which may lie on a dead mount.
std::vector<Path> working_folder_rollouts(Pid pid);
/// Both.
std::vector<Path> scan_process_rollouts(Pid pid);

/// The rollouts of sessions at any depth below a folder, by the ids that end their names. Each id
/// is in the result, with an empty path when its rollout was not found.
std::map<std::string, Path> find_rollouts_of(const Path& folder, const std::set<std::string>& ids);

/// The rollouts younger than `max_age_secs` at any depth below a folder. Links are not followed.
std::vector<Path> scan_recent_rollouts(const Path& folder, std::uint64_t max_age_secs,
                                       const Now& now);

}  // namespace orvex
