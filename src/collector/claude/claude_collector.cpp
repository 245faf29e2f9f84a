#include "collector/claude/claude_collector.h"

#include <algorithm>
#include <set>

#include "base/hygiene.h"
#include "base/numbers.h"
#include "base/text.h"
#include "collector/claude/settings.h"
#include "platform/path.h"
#include "platform/processes.h"

namespace orvex {
namespace {

/// The Claude Code processes, but for those that this program started to ask for titles.
std::vector<Pid> session_pids(const ProcessSnapshot& snapshot) {
  std::vector<Pid> pids = snapshot.pids_running(AgentCli::Claude);
  const Pid own_pid = platform::own_pid();
  std::erase_if(pids, [&](Pid pid) { return descends_from(pid, own_pid, snapshot.processes); });
  return pids;
}

AgentSession session_from_transcript(const TranscriptState& transcript) {
  const TokenCounts& tokens = transcript.usage.sums;
  return {.model = transcript.model,
          .version = transcript.version,
          .git_branch = transcript.git_branch,
          .token_history = transcript.token_history,
          .context_history = transcript.context_history,
          .first_prompt = transcript.first_prompt,
          .first_reply = transcript.first_reply,
          .chat_messages = transcript.chat_messages,
          .tool_calls = transcript.tool_calls,
          .file_audit = transcript.file_audit,
          .agent_cli = AgentCli::Claude,
          .input_tokens = tokens.input,
          .output_tokens = tokens.output,
          .cache_read_tokens = tokens.cache_read,
          .cache_create_tokens = tokens.cache_create,
          .tool_started_ms = transcript.tool_started_ms,
          .thinking_since_ms = transcript.thinking_since_ms,
          .turn_count = transcript.turn_count,
          .compaction_count = transcript.usage.compaction_count};
}

/// What the agent says of itself goes before what its transcript suggests.
SessionStatus derive_status(const SessionFile& file, const TranscriptState& transcript,
                            bool has_busy_child) {
  // A build started by an earlier turn still counts as the agent's work.
  if (has_busy_child) return SessionStatus::Executing;
  if (file.status == "idle" || file.status == "waiting") return SessionStatus::Waiting;
  if (!transcript.task.empty()) return SessionStatus::Executing;
  const bool thinking = file.status == "busy" || transcript.thinking_since_ms != 0;
  return thinking ? SessionStatus::Thinking : SessionStatus::Waiting;
}

void add_task(AgentSession& session, const SessionFile& file, std::string_view task) {
  // An idle agent has dropped whatever the transcript leaves open. One that waits for permission
  // keeps its task, which is the call that it asks about.
  if (file.status == "idle") {
    task = {};
    session.tool_started_ms = 0;
    session.thinking_since_ms = 0;
  }
  if (task.empty()) task = session.status == SessionStatus::Waiting ? WAITING_TASK : THINKING_TASK;
  session.tasks.emplace_back(task);
}

void add_memory(AgentSession& session, const Path& project_folder) {
  const Path folder = platform::join_path(project_folder, "memory");
  for (const auto& entry : platform::list_folder(folder)) {
    const auto info = platform::file_info(platform::join_path(folder, entry.name));
    if (info && info->kind == platform::FileKind::Regular) ++session.memory_files;
  }
  if (const auto index = platform::read_file(platform::join_path(folder, "MEMORY.md"))) {
    for (std::string_view rest = *index; next_line(rest);) ++session.memory_lines;
  }
}

bool has_session_file_of(const ClaudeConfigDir& dir, Pid pid) {
  return std::ranges::count(read_session_files(dir.sessions_dir), pid, &SessionFile::pid) > 0;
}

}  // namespace

std::vector<AgentSession> ClaudeCollector::collect(const ProcessSnapshot& snapshot) {
  const std::vector<Pid> pids = session_pids(snapshot);
  resolve_dirs(pids, snapshot.full_tick);

  std::vector<std::pair<SessionFile, const ClaudeConfigDir*>> live;
  ClaudeTickContext context;
  for (const ClaudeConfigDir& dir : resolved_dirs_) {
    for (SessionFile& file : read_session_files(dir.sessions_dir)) {
      if (!std::ranges::binary_search(pids, file.pid)) continue;
      context.claim(file);
      live.emplace_back(std::move(file), &dir);
    }
  }

  std::vector<AgentSession> sessions;
  std::set<std::string> ids;
  for (const auto& [file, dir] : live) {
    const TranscriptChoice choice = choose_transcript(file, dir->projects_dir, context);
    if (ids.insert(choice.session_id).second) {
      sessions.push_back(build_session(file, *dir, choice, snapshot));
    }
  }
  std::erase_if(transcripts_, [&](const auto& entry) { return !ids.contains(entry.first); });
  return sessions;
}

std::vector<Path> ClaudeCollector::config_dirs() const {
  return sessions_parent_dirs(resolved_dirs_);
}

void ClaudeCollector::resolve_dirs(const std::vector<Pid>& pids, bool full_tick) {
  if (full_tick || resolved_dirs_.empty()) {
    resolved_dirs_ = discover_claude_config_dirs(extra_dirs_, profile_);
  }
  for (const Pid pid : pids) {
    const auto working_folder = platform::process_working_folder(pid);
    if (!working_folder) continue;
    const std::vector<ClaudeConfigDir> around = config_dirs_around(*working_folder);
    const auto own = std::ranges::find_if(
        around, [&](const auto& dir) { return has_session_file_of(dir, pid); });
    if (own != around.end()) add_config_dir(resolved_dirs_, *own);
  }
}

AgentSession ClaudeCollector::build_session(const SessionFile& file, const ClaudeConfigDir& dir,
                                            const TranscriptChoice& choice,
                                            const ProcessSnapshot& snapshot) {
  FollowedSession& followed = transcripts_[choice.session_id];
  if (choice.transcript) followed.transcript.update(*choice.transcript);
  const TranscriptState& transcript = followed.transcript.fold().state();

  AgentSession session = session_from_transcript(transcript);
  session.session_id = sanitize_display_text(choice.session_id);
  session.cwd = file.cwd;
  session.project_name = project_name_of(file.cwd);
  session.config_root = platform::display_path(dir.root(), profile_);
  session.started_at_ms = file.started_at_ms;
  session.pid = file.pid;
  session.mem_mb = snapshot.mem_mb(file.pid);

  const std::vector<Pid> family = descendants(file.pid, snapshot.children);
  session.children = child_processes(family, snapshot);
  session.status = derive_status(file, transcript, has_busy_descendant(family, snapshot));
  add_task(session, file, transcript.task);

  const ClaudeSettings settings = read_claude_settings(file.cwd, profile_);
  const UsageTotals& usage = transcript.usage;
  session.effort = settings.effort;
  session.context_window =
      claude_context_window(transcript.model, settings.model, usage.peak_context_tokens);
  session.context_percent = percent_of(usage.last_context_tokens, session.context_window);

  if (choice.subagents_folder) {
    session.subagents = followed.subagents.read(*choice.subagents_folder, snapshot.now);
  }
  add_memory(session, choice.project_folder);
  return session;
}

}  // namespace orvex
