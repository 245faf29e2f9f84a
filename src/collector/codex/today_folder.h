#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "collector/codex/rollout_store.h"
#include "collector/folder_stamp.h"

namespace orvex {

/// A JSON Lines file of today's folder.
struct TodayFile {
  Path path;
  bool is_rollout = false;
  bool is_link = false;
  /// Among the newest files that are no links, when the folder was last listed.
  bool is_newest = false;
  /// Valid until the store's `end_tick`.
  Rollout* rollout = nullptr;
};

/// The files of today's folder that a tick may use. The folder is listed again only when it has
/// changed, and a file that a tick had no use for is looked at again only then, and read again
/// only when it has changed too. So sessions that have ended cost nothing.
class TodayFolder {
 public:
  /// Whether the file, with its rollout, may be of use.
  using InUse = std::function<bool(const TodayFile&)>;

  /// The newest `newest` files that are no links are looked at whatever their use.
  explicit TodayFolder(std::size_t newest) : newest_(newest) {}

  /// This tick's files, found in the store: those kept, or once the folder has changed, the newest
  /// and those that `may_take` takes. It is asked newest first, of all but those written before
  /// `since_ms` and those ruled out since.
  const std::vector<TodayFile>& begin_tick(const Path& folder, const Now& now,
                                           std::uint64_t since_ms, const InUse& may_take,
                                           RolloutStore& store);
  /// Keeps the newest files and those in use.
  void end_tick(std::uint64_t since_ms, const InUse& in_use);
  /// Has the next tick look at every file, for one ruled out may now be of use.
  void look_again();

 private:
  void list(const Path& folder, std::uint64_t since_ms, const InUse& may_take);
  /// Whether it takes the file, unknown to the store; if not, the file is ruled out.
  bool try_out(TodayFile& file, const platform::FileInfo& info, const InUse& may_take);

  std::size_t newest_;
  FolderStamp stamp_;
  std::vector<TodayFile> files_;
  /// Those written since the last `since_ms` that a read has ruled out, sorted.
  std::vector<platform::FileInfo> ruled_out_;
};

}  // namespace orvex
