/*
 * Keeps one Rollout per file from tick to tick: find refreshes what the system tells of it, state
 * and head parse on demand, and end_tick clears the marks.
 */
#include "collector/codex/rollout_store.h"

#include <utility>

namespace orvex {

const RolloutState& Rollout::state() {
  // read_ is set even if the update fails, so a file is tried once a tick; failure drops the old
  // contents.
  if (!std::exchange(read_, true) && !file_.update(path_)) file_ = {};
  return file_.fold().state();
}

const RolloutState& Rollout::head() {
  // Unchanged file info means that the head is still good.
  if (std::exchange(head_info_, info_) != info_) {
    RolloutFold fold;
    read_first_record(path_, [&](json::Value record) { fold.apply(record); });
    head_ = fold.state();
  }
  return head_.session_id.empty() ? state() : head_;
}

Rollout* RolloutStore::find(const Path& path) {
  const auto info = platform::file_info(path);
  if (!info || info->kind != platform::FileKind::Regular) return nullptr;
  Rollout& rollout =
      rollouts_.try_emplace({info->identity.device, info->identity.number}, path, *info)
          .first->second;
  rollout.path_ = path;
  rollout.info_ = *info;
  rollout.found_ = true;
  return &rollout;
}

void RolloutStore::end_tick() {
  std::erase_if(rollouts_, [](const auto& entry) { return !entry.second.found_; });
  for (auto& [identity, rollout] : rollouts_) {
    if (!rollout.read_) rollout.file_ = {};
    rollout.claimed = rollout.found_ = rollout.read_ = false;
  }
}

}  // namespace orvex
