#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "collector/claude/usage.h"
#include "io/followed_file.h"
#include "model/session.h"

namespace orvex {

/// Follows the files of one session's subagents.
class SubagentReader {
 public:
  /// One subagent for each readable "*.meta.json" in the folder. A call made before the session's
  /// process was at work has died with an earlier one.
  std::vector<SubAgent> read(const Path& folder, std::uint64_t at_work_since_ms, const Now& now);

 private:
  struct Meta {
    std::string name;
    /// Older versions never say so.
    bool finished = false;

    static std::optional<Meta> read(const Path& path);
  };

  /// Of a subagent's transcript only the tokens are shown, and whether it is at work.
  struct Progress {
    UsageLedger ledger;
    bool turn_ended = false;
    /// The newest response's calls that have no result yet, and the time of its last call.
    std::size_t open_calls = 0;
    std::uint64_t called_ms = 0;

    void apply(json::Value record);
    void apply_user(json::Value content);
    void apply_assistant(json::Value record);
    void end_pass() {}
  };

  struct Files {
    std::optional<platform::FileInfo> meta_info;
    /// Absent while the meta file is unreadable.
    std::optional<Meta> meta;
    FollowedFile<Progress> transcript;

    std::optional<SubAgent> read(const Path& stem, std::uint64_t at_work_since_ms, const Now& now);
    bool is_at_work(std::uint64_t at_work_since_ms, const Now& now) const;
  };

  /// By path without the suffix.
  std::map<Path, Files> files_;
};

}  // namespace orvex
