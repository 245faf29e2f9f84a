#pragma once

#include <map>
#include <optional>
#include <string>

#include "collector/claude/session_file.h"

namespace orvex {

/// What a session must know of the other running Claude Code processes.
struct ClaudeTickContext {
  std::map<Pid, std::string> session_ids_by_pid;
  std::map<Path, std::size_t> sessions_per_cwd;

  /// The first file that names a pid speaks for it.
  void claim(const SessionFile& file);
};

struct TranscriptChoice {
  /// Raw. Differs from the session file's when the session has moved on to a new transcript.
  std::string session_id;
  /// Holds the project's memory, and the session's transcript if there is one.
  Path project_folder;
  std::optional<Path> transcript;
  std::optional<Path> subagents_folder;
};

TranscriptChoice choose_transcript(const SessionFile& file, const Path& projects_dir,
                                   const ClaudeTickContext& context);

}  // namespace orvex
