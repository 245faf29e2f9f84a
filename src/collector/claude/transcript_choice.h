#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "collector/claude/session_file.h"
#include "collector/folder_stamp.h"

namespace orvex {

/// What a session must know of the other running Claude Code processes.
struct ClaudeTickContext {
  std::map<Pid, std::string> session_ids_by_pid;
  /// By the folder of their transcripts: working folders whose names differ only where Claude
  /// Code writes "-" share one.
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

/// Chooses the transcript of each session file. The projects folder, and a project folder that
/// may hold a newer transcript, fill with those of ended sessions, so each is listed again only
/// once it has changed, and of its entries only those that may still be chosen are kept.
class TranscriptChooser {
 public:
  /// The folder in `projects_dir` that holds the session's transcript, or would hold it.
  Path folder_of(const SessionFile& file, const Path& projects_dir, std::uint64_t now_ms);
  /// Once every session's folder is known, and claimed in the context.
  TranscriptChoice choose(const SessionFile& file, const Path& projects_dir, const Path& folder,
                          const ClaudeTickContext& context, std::uint64_t now_ms);
  /// Forgets the sessions that were not met since the last call.
  void end_tick();

 private:
  struct Search {
    FolderStamp projects;
    /// The first project folder that held the transcript at the last listing.
    std::optional<Path> holder;
    /// The project folders that Claude Code would name after the session's working folder.
    std::vector<Path> namesakes;
    FolderStamp project;
    /// The ids of the project folder's transcripts that were not too old to be the session's.
    std::vector<std::string> recent_ids;
    bool met = false;

    Path find_folder(const Path& projects_dir, const Path& usual_folder, const SessionFile& file,
                     std::uint64_t now_ms);
    void list_projects(const Path& projects_dir, const SessionFile& file);
    std::string newest_id(const Path& folder, const SessionFile& file,
                          const ClaudeTickContext& context, std::uint64_t now_ms);
  };

  Search& search_of(const SessionFile& file, const Path& projects_dir);

  /// By projects folder and the session file's pid, id and start.
  std::map<std::tuple<Path, Pid, std::string, std::uint64_t>, Search> searches_;
};

}  // namespace orvex
