#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "collector/claude/config_dirs.h"
#include "collector/claude/subagents.h"
#include "collector/claude/transcript.h"
#include "collector/claude/transcript_choice.h"
#include "collector/collector.h"
#include "io/followed_file.h"

namespace orvex {

/// Reads Claude Code: a session file names the process, its transcript tells the rest.
class ClaudeCollector : public Collector {
 public:
  ClaudeCollector(std::vector<Path> extra_dirs, std::optional<Path> profile)
      : extra_dirs_(std::move(extra_dirs)), profile_(std::move(profile)) {}

  std::vector<AgentSession> collect(const ProcessSnapshot& snapshot) override;
  std::vector<Path> config_dirs() const override;

 private:
  struct FollowedSession {
    FollowedFile<TranscriptFold> transcript;
    SubagentReader subagents;
  };

  void resolve_dirs(const std::vector<Pid>& pids, bool full_tick);
  AgentSession build_session(const SessionFile& file, const ClaudeConfigDir& dir,
                             const TranscriptChoice& choice, const ProcessSnapshot& snapshot);

  std::vector<Path> extra_dirs_;
  std::optional<Path> profile_;
  std::vector<ClaudeConfigDir> resolved_dirs_;
  /// By session id; only those of the last tick are kept.
  std::map<std::string, FollowedSession> transcripts_;
};

}  // namespace orvex
