#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "collector/claude/config_dirs.h"
#include "collector/claude/settings.h"
#include "collector/claude/subagents.h"
#include "collector/claude/transcript.h"
#include "collector/claude/transcript_choice.h"
#include "collector/collector.h"
#include "collector/detached_reads.h"
#include "io/followed_file.h"
#include "platform/environment.h"

namespace orvex {

/// Reads Claude Code: a session file names the process, its transcript tells the rest.
class ClaudeCollector : public Collector {
 public:
  ClaudeCollector(std::vector<Path> extra_dirs, const platform::UserFolders& folders);

  std::vector<AgentSession> collect(const ProcessSnapshot& snapshot) override;
  std::vector<Path> config_dirs() const override;

 private:
  struct FollowedSession {
    FollowedFile<TranscriptFold> transcript;
    SubagentReader subagents;
  };

  using LiveFile = std::pair<SessionFile, const ClaudeConfigDir*>;

  /// The session file of each process that runs now, where it has one.
  std::vector<LiveFile> live_files(const std::vector<Pid>& pids, const ProcessSnapshot& snapshot);
  /// True when a folder was added for a process that none of the known ones announces.
  bool add_dirs_around(const std::vector<Pid>& pids, const std::vector<LiveFile>& live,
                       const ProcessSnapshot& snapshot);
  AgentSession build_session(const SessionFile& file, const ClaudeConfigDir& dir,
                             const TranscriptChoice& choice, FollowedSession& followed,
                             const ProcessSnapshot& snapshot);

  std::vector<Path> extra_dirs_;
  std::optional<Path> profile_;
  Path cache_dir_;
  SettingsReader settings_;
  SessionFileReader session_files_;
  TranscriptChooser transcript_choices_;
  /// By pid and start time.
  DetachedReads<std::pair<Pid, std::uint64_t>, std::optional<ClaudeConfigDir>> dirs_around_;
  std::vector<ClaudeConfigDir> resolved_dirs_;
  /// By projects folder and session id; only those of the last tick are kept.
  std::map<std::pair<Path, std::string>, FollowedSession> transcripts_;
};

}  // namespace orvex
