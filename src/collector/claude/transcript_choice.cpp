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

bool may_be_chosen(std::string_view id) { return is_valid_utf8(id) && is_plain_name(id); }

std::optional<Path> transcript_in(const Path& folder, const std::string& session_id) {
  Path path = join_path(folder, session_id + ".jsonl");
  const auto info = platform::entry_info(path);
  if (!info || info->kind != FileKind::Regular) return std::nullopt;
  return path;
}

/// After /clear, older versions start a new transcript and leave the old id in the session file.
/// The newest transcript is then the session's, unless it could be a neighbour's.
bool may_have_moved_on(const SessionFile& file, const Path& folder,
                       const ClaudeTickContext& context) {
  const auto in_folder = context.sessions_per_folder.find(folder);
  return !file.status && (in_folder == context.sessions_per_folder.end() || in_folder->second <= 1);
}

std::uint64_t cutoff_ms(const SessionFile& file) {
  return saturating_sub(file.started_at_ms, START_SLACK_MS);
}

}  // namespace

void ClaudeTickContext::claim(const SessionFile& file, const Path& transcript_folder) {
  if (session_ids_by_pid.emplace(file.pid, file.session_id).second) {
    ++sessions_per_folder[transcript_folder];
  }
}

TranscriptChooser::Search& TranscriptChooser::search_of(const SessionFile& file,
                                                        const Path& projects_dir) {
  Search& search = searches_[{projects_dir, file.pid, file.session_id, file.started_at_ms}];
  search.met = true;
  return search;
}

Path TranscriptChooser::folder_of(const SessionFile& file, const Path& projects_dir,
                                  std::uint64_t now_ms) {
  Path usual_folder = join_path(projects_dir, claude_project_slug(file.cwd));
  if (!is_plain_name(file.session_id)) return usual_folder;
  return search_of(file, projects_dir).find_folder(projects_dir, usual_folder, file, now_ms);
}

TranscriptChoice TranscriptChooser::choose(const SessionFile& file, const Path& projects_dir,
                                           const Path& folder, const ClaudeTickContext& context,
                                           std::uint64_t now_ms) {
  TranscriptChoice choice{file.session_id, folder};
  if (!is_plain_name(file.session_id)) return choice;

  if (may_have_moved_on(file, folder, context)) {
    choice.session_id = search_of(file, projects_dir).newest_id(folder, file, context, now_ms);
  }
  choice.transcript = transcript_in(folder, choice.session_id);
  choice.subagents_folder = join_path(folder, choice.session_id, "subagents");
  return choice;
}

void TranscriptChooser::end_tick() {
  std::erase_if(searches_, [](const auto& entry) { return !entry.second.met; });
  for (auto& [key, search] : searches_) search.met = false;
}

/// Claude Code names some project folders differently than we would, so the others are searched.
/// Between listings a new transcript can appear only in a folder that Claude Code names after the
/// same working folder: another would be new, and change the projects folder.
Path TranscriptChooser::Search::find_folder(const Path& projects_dir, const Path& usual_folder,
                                            const SessionFile& file, std::uint64_t now_ms) {
  if (transcript_in(usual_folder, file.session_id)) return usual_folder;
  // A transcript that has left its folder may be anywhere now.
  if (holder && !transcript_in(*holder, file.session_id)) projects.forget();
  if (projects.is_stale(projects_dir, now_ms)) list_projects(projects_dir, file);
  if (holder) return *holder;
  for (const Path& folder : namesakes) {
    if (transcript_in(folder, file.session_id)) return *(holder = folder);
  }
  return usual_folder;
}

void TranscriptChooser::Search::list_projects(const Path& projects_dir, const SessionFile& file) {
  holder.reset();
  namesakes.clear();
  platform::visit_folder(projects_dir, [&](const platform::FolderEntry& entry) {
    if (entry.kind != FileKind::Folder) return;
    Path folder = join_path(projects_dir, entry.name);
    if (!holder && transcript_in(folder, file.session_id)) holder = folder;
    if (is_claude_code_project_name(entry.name, file.cwd)) namesakes.push_back(std::move(folder));
  });
}

/// An older transcript can be taken up again only by a session that names it, so between
/// listings only the recent ones and the named one are looked at.
std::string TranscriptChooser::Search::newest_id(const Path& folder, const SessionFile& file,
                                                 const ClaudeTickContext& context,
                                                 std::uint64_t now_ms) {
  if (project.is_stale(folder, now_ms)) {
    recent_ids.clear();
    platform::visit_folder(folder, [&](const platform::FolderEntry& entry) {
      const auto id = platform::stem_if_extension(entry.name, "jsonl");
      if (entry.kind != FileKind::Regular || !id || !may_be_chosen(*id)) return;
      const auto info = platform::entry_info(join_path(folder, entry.name));
      if (info && info->mtime_ms() >= cutoff_ms(file)) recent_ids.emplace_back(*id);
    });
  }

  const auto belongs_to_another = [&](std::string_view id) {
    return std::ranges::any_of(context.session_ids_by_pid, [&](const auto& other) {
      return other.first != file.pid && other.second == id;
    });
  };
  std::string newest_id = file.session_id;
  std::optional<std::uint64_t> newest_ns;
  const auto consider = [&](const std::string& id) {
    if (belongs_to_another(id)) return;
    const auto info = platform::entry_info(join_path(folder, id + ".jsonl"));
    if (!info || info->kind != FileKind::Regular || info->mtime_ms() < cutoff_ms(file)) return;
    if (info->mtime_ns > newest_ns) {
      newest_id = id;
      newest_ns = info->mtime_ns;
    }
  };
  std::ranges::for_each(recent_ids, consider);
  if (may_be_chosen(file.session_id) &&
      std::ranges::find(recent_ids, file.session_id) == recent_ids.end()) {
    consider(file.session_id);
  }
  return newest_id;
}

}  // namespace orvex
