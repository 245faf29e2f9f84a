#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "collector/codex/rollout.h"
#include "io/followed_file.h"

namespace orvex {

/// One rollout file, read only once someone asks what it says.
class Rollout {
 public:
  Rollout(Path path, const platform::FileInfo& info) : path_(std::move(path)), info_(info) {}

  const Path& path() const { return path_; }
  const platform::FileInfo& info() const { return info_; }
  std::uint64_t modified_ms() const { return info_.mtime_ms(); }
  /// Its `session_id` is empty when the file cannot be read or is no rollout.
  const RolloutState& state();
  /// What the first record says, which rules most files out at a fraction of the cost.
  const RolloutState& head();

  /// Whether this tick has found whose the file is.
  bool claimed = false;

 private:
  friend class RolloutStore;

  Path path_;
  platform::FileInfo info_;
  FollowedFile<RolloutFold> file_;
  RolloutState head_;
  /// Of the file that gave `head_`.
  platform::FileInfo head_info_;
  bool found_ = false;
  bool read_ = false;
};

/// The rollouts that a tick comes across, kept for the next so that none is parsed twice. A file
/// is known by its identity: the system names open files without the links that lead to them.
class RolloutStore {
 public:
  /// Null unless the path leads to a regular file. Valid until `end_tick`.
  Rollout* find(const Path& path);
  /// Forgets the files that this tick did not find, and the contents of those that it did not read.
  void end_tick();

 private:
  /// By device and file number.
  std::map<std::pair<std::uint64_t, std::uint64_t>, Rollout> rollouts_;
};

}  // namespace orvex
