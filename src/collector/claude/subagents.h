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
  /// One subagent for each readable "*.meta.json" in the folder.
  std::vector<SubAgent> read(const Path& folder, const Now& now);

 private:
  /// Of a subagent's transcript only the tokens are shown.
  struct TokenFold {
    UsageLedger ledger;

    void apply(json::Value record);
    void end_pass() {}
  };

  struct Files {
    std::optional<platform::FileInfo> meta;
    /// Absent while the meta file is unreadable.
    std::optional<std::string> name;
    FollowedFile<TokenFold> transcript;

    std::optional<SubAgent> read(const Path& stem, const Now& now);
  };

  /// By path without the suffix.
  std::map<Path, Files> files_;
};

}  // namespace orvex
