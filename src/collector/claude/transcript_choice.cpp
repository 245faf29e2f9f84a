#include "collector/claude/transcript_choice.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/utf8.h"
#include "collector/claude/config_dirs.h"
#include "platform/files.h"
#include "platform/path.h"

namespace orvex {
namespace {

using platform::FileKind;
using platform::join_path;

/// Allows for a transcript that was created just before the session file.
constexpr std::uint64_t START_SLACK_MS = 5000;

/// Any other id would lead out of the folder that it is joined to.
bool is_plain_name(std::string_view id) {
  return id != ".." && id.find_first_of("/\\") == std::string_view::npos;
}

std::optional<Path> transcript_in(const Path& folder, const std::string& session_id) {
  Path path = join_path(folder, session_id + ".jsonl");
  const auto info = platform::entry_info(path);
  if (!info || info->kind != FileKind::Regular) return std::nullopt;
  return path;
}

/// Claude Code names some project folders differently than we would, so the others are searched.
Path find_transcript_folder(const Path& projects_dir, const Path& usual_folder,
                            const std::string& session_id) {
  if (transcript_in(usual_folder, session_id)) return usual_folder;
  for (const auto& entry : platform::list_folder(projects_dir)) {
    Path folder = join_path(projects_dir, entry.name);
    if (entry.kind == FileKind::Folder && transcript_in(folder, session_id)) return folder;
  }
  return usual_folder;
}

/// After /clear, older versions start a new transcript and leave the old id in the session file.
/// The newest transcript is then the session's, unless it could be a neighbour's.
bool may_have_moved_on(const SessionFile& file, const Path& folder,
                       const ClaudeTickContext& context) {
  const auto in_folder = context.sessions_per_folder.find(folder);
  return !file.status && (in_folder == context.sessions_per_folder.end() || in_folder->second <= 1);
}

std::string newest_transcript_id(const Path& folder, const SessionFile& file,
                                 const ClaudeTickContext& context) {
  const auto belongs_to_another = [&](std::string_view id) {
    return std::ranges::any_of(context.session_ids_by_pid, [&](const auto& other) {
      return other.first != file.pid && other.second == id;
    });
  };
  const std::uint64_t cutoff_ms = saturating_sub(file.started_at_ms, START_SLACK_MS);
  std::string newest_id = file.session_id;
  std::optional<std::uint64_t> newest_ns;
  for (const auto& entry : platform::list_folder(folder)) {
    const auto id = platform::stem_if_extension(entry.name, "jsonl");
    if (entry.kind != FileKind::Regular || !id || !is_valid_utf8(*id)) continue;
    if (!is_plain_name(*id) || belongs_to_another(*id)) continue;
    const auto info = platform::entry_info(join_path(folder, entry.name));
    if (info && info->mtime_ms() >= cutoff_ms && info->mtime_ns > newest_ns) {
      newest_id = *id;
      newest_ns = info->mtime_ns;
    }
  }
  return newest_id;
}

}  // namespace

void ClaudeTickContext::claim(const SessionFile& file, const Path& transcript_folder) {
  if (session_ids_by_pid.emplace(file.pid, file.session_id).second) {
    ++sessions_per_folder[transcript_folder];
  }
}

Path transcript_folder(const SessionFile& file, const Path& projects_dir) {
  Path usual_folder = join_path(projects_dir, claude_project_slug(file.cwd));
  if (!is_plain_name(file.session_id)) return usual_folder;
  return find_transcript_folder(projects_dir, usual_folder, file.session_id);
}

TranscriptChoice choose_transcript(const SessionFile& file, const Path& folder,
                                   const ClaudeTickContext& context) {
  TranscriptChoice choice{file.session_id, folder};
  if (!is_plain_name(file.session_id)) return choice;

  if (may_have_moved_on(file, folder, context)) {
    choice.session_id = newest_transcript_id(folder, file, context);
  }
  choice.transcript = transcript_in(folder, choice.session_id);
  choice.subagents_folder = join_path(folder, choice.session_id, "subagents");
  return choice;
}

}  // namespace orvex
