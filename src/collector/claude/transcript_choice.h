#pragma once

#include <map>
#include <optional>
#include <string>

#include "collector/claude/session_file.h"

namespace orvex {

/// What a session must know of the other running Claude Code processes.
struct ClaudeTickContext {
  std::map<Pid, std::string> session_ids_by_pid;
  /// By transcript folder, which Claude Code may share between working folders.
  std::map<Path, std::size_t> sessions_per_folder;

  /// The first file that names a pid speaks for it.
  void claim(const SessionFile& file, const Path& transcript_folder);
};

struct TranscriptChoice {
  /// Raw. Differs from the session file's when the session has moved on to a new transcript.
  std::string session_id;
  /// Holds the project's memory, and the session's transcript if there is one.
  Path project_folder;
  std::optional<Path> transcript;
  std::optional<Path> subagents_folder;
};

/// The folder in `projects_dir` that holds the session's transcript, or would hold it.
Path transcript_folder(const SessionFile& file, const Path& projects_dir);

TranscriptChoice choose_transcript(const SessionFile& file, const Path& folder,
                                   const ClaudeTickContext& context);

}  // namespace orvex
