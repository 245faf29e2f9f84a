#include "collector/claude/claude_collector.h"

#include <algorithm>

#include "base/hygiene.h"
#include "base/numbers.h"
#include "base/text.h"
#include "collector/cache_dir.h"
#include "collector/claude/context_window.h"
#include "collector/claude/settings.h"
#include "platform/path.h"
#include "platform/processes.h"

namespace orvex {
namespace {

/// This user's Claude Code processes, but for those that this program started to ask for titles.
std::vector<Pid> session_pids(const ProcessSnapshot& snapshot) {
  std::vector<Pid> pids = snapshot.pids_running(AgentCli::Claude);
  const Pid own_pid = platform::own_pid();
  std::erase_if(pids, [&](Pid pid) { return descends_from(pid, own_pid, snapshot.processes); });
  return pids;
}

/// With other users' too, ascending.
std::vector<Pid> with_others(std::vector<Pid> pids, const ProcessSnapshot& snapshot) {
  const std::vector<Pid>& others = snapshot.others_agents.at(AgentCli::Claude);
  pids.insert(pids.end(), others.begin(), others.end());
  std::ranges::sort(pids);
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
          .turn_count = transcript.turn_count,
          .compaction_count = transcript.usage.compaction_count};
}

/// The session file's time is a little late: a prompt given as an argument may be older.
std::uint64_t process_start_ms(const SessionFile& file, const ProcessSnapshot& snapshot) {
  const ProcessInfo* process = snapshot.find(file.pid);
  if (!process || process->started_at_ms == 0) return file.started_at_ms;
  return std::min(process->started_at_ms, file.started_at_ms);
}

/// What a transcript leaves open, as far as one process is still at it.
struct OpenWork {
  std::string_view task;
  std::uint64_t tool_started_ms = 0;
  std::uint64_t thinking_since_ms = 0;
};

OpenWork open_work(const SessionFile& file, const TranscriptState& transcript,
                   std::uint64_t process_started_ms) {
  // One that waits for permission is not idle: its task is the call that it asks about.
  if (file.is_idle()) return {};
  // A resumed session takes over the transcript, but not the work, of an earlier process.
  const auto is_inherited = [&](std::uint64_t ms) { return ms != 0 && ms < process_started_ms; };
  OpenWork work;
  if (!is_inherited(transcript.task_since_ms)) {
    work.task = transcript.task;
    work.tool_started_ms = transcript.tool_started_ms;
  }
  if (!is_inherited(transcript.thinking_since_ms)) {
    work.thinking_since_ms = transcript.thinking_since_ms;
  }
  return work;
}

/// What the agent says of itself goes before what its transcript suggests.
SessionStatus derive_status(const SessionFile& file, const OpenWork& work, bool has_busy_child) {
  // A build started by an earlier turn still counts as the agent's work.
  if (has_busy_child) return SessionStatus::Executing;
  if (file.status == "waiting") return SessionStatus::Waiting;
  if (!work.task.empty()) return SessionStatus::Executing;
  const bool thinking = file.status == "busy" || work.thinking_since_ms != 0;
  return thinking ? SessionStatus::Thinking : SessionStatus::Waiting;
}

void add_work(AgentSession& session, const OpenWork& work) {
  const std::string_view no_task =
      session.status == SessionStatus::Waiting ? WAITING_TASK : THINKING_TASK;
  session.tasks.emplace_back(work.task.empty() ? no_task : work.task);
  session.tool_started_ms = work.tool_started_ms;
  session.thinking_since_ms = work.thinking_since_ms;
}

/// A model chosen on the command line, such as "opus[1m]", outranks the settings.
ClaudeSettings with_chosen_model(ClaudeSettings settings, const ProcessSnapshot& snapshot,
                                 Pid pid) {
  const auto arguments = snapshot.arguments.find(pid);
  if (arguments == snapshot.arguments.end()) return settings;
  if (const auto model = arguments->second.option("--model"); model && !model->empty()) {
    settings.model = *model;
  }
  return settings;
}

/// The settings say how a session starts, so they only fill in what the transcript does not tell.
void add_effort_and_context(AgentSession& session, const TranscriptState& transcript,
                            const ClaudeSettings& settings) {
  const UsageTotals& usage = transcript.usage;
  const std::string& model = transcript.model == NO_MODEL ? settings.model : transcript.model;
  session.effort = transcript.effort.empty() ? settings.effort : transcript.effort;
  session.context_window = claude_context_window(model, settings, usage.peak_context_tokens);
  session.context_percent = context_percent(usage.context_tokens, session.context_window);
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

std::uint64_t started_ms_of(Pid pid, const ProcessSnapshot& snapshot) {
  const ProcessInfo* process = snapshot.find(pid);
  return process ? process->started_at_ms : 0;
}

/// The configuration folder around a process's working folder that holds its session file.
std::optional<ClaudeConfigDir> own_dir_around(Pid pid, std::uint64_t started_ms,
                                              std::uint64_t now_ms) {
  const auto working_folder = platform::process_working_folder(pid);
  if (!working_folder) return std::nullopt;
  const std::string name = std::to_string(pid) + ".json";
  for (const ClaudeConfigDir& dir : config_dirs_around(*working_folder)) {
    // Only the process's own file tells; the others of the folder may be many and large.
    const auto file = read_session_file(platform::join_path(dir.sessions_dir, name));
    if (file && file->pid == pid && file->may_be_of(started_ms, now_ms)) return dir;
  }
  return std::nullopt;
}

}  // namespace

ClaudeCollector::ClaudeCollector(std::vector<Path> extra_dirs, const platform::UserFolders& folders)
    : extra_dirs_(std::move(extra_dirs)),
      profile_(folders.profile),
      cache_dir_(cache_dir(folders)),
      settings_(folders.profile) {}

std::vector<AgentSession> ClaudeCollector::collect(const ProcessSnapshot& snapshot) {
  const std::vector<Pid> this_users = session_pids(snapshot);
  const std::vector<Pid> pids = with_others(this_users, snapshot);
  if (snapshot.full_tick || resolved_dirs_.empty()) {
    resolved_dirs_ = discover_claude_config_dirs(extra_dirs_, profile_);
  }
  std::vector<LiveFile> live = live_files(pids, snapshot);
  if (add_dirs_around(this_users, live, snapshot)) live = live_files(pids, snapshot);

  ClaudeTickContext context;
  const auto real_cache_dir = platform::real_folder(cache_dir_);
  // Another instance of this program asks for titles too, and there as we do.
  std::erase_if(live, [&](const LiveFile& each) {
    return each.first.cwd == cache_dir_ || each.first.cwd == real_cache_dir;
  });
  std::vector<Path> folders;
  for (const auto& [file, dir] : live) {
    folders.push_back(transcript_choices_.folder_of(file, dir->projects_dir, snapshot.now.unix_ms));
    context.claim(file, folders.back());
  }

  std::vector<AgentSession> sessions;
  // Several processes may have one session open: each has its row.
  auto before = std::exchange(transcripts_, {});
  for (std::size_t i = 0; i < live.size(); ++i) {
    const auto& [file, dir] = live[i];
    // Another user's process gets no row, but the transcript that its file names is still not ours.
    if (!std::ranges::binary_search(this_users, file.pid)) continue;
    const TranscriptChoice choice = transcript_choices_.choose(file, dir->projects_dir, folders[i],
                                                               context, snapshot.now.unix_ms);
    const std::pair key(dir->projects_dir, choice.session_id);
    transcripts_.insert(before.extract(key));
    sessions.push_back(build_session(file, *dir, choice, transcripts_[key], snapshot));
  }
  settings_.end_tick();
  session_files_.end_tick();
  transcript_choices_.end_tick();
  dirs_around_.end_tick();
  return sessions;
}

std::vector<Path> ClaudeCollector::config_dirs() const {
  return sessions_parent_dirs(resolved_dirs_);
}

std::vector<ClaudeCollector::LiveFile> ClaudeCollector::live_files(
    const std::vector<Pid>& pids, const ProcessSnapshot& snapshot) {
  std::vector<LiveFile> live;
  for (const ClaudeConfigDir& dir : resolved_dirs_) {
    for (SessionFile& file : session_files_.read(dir.sessions_dir, pids)) {
      if (!file.may_be_of(started_ms_of(file.pid, snapshot), snapshot.now.unix_ms)) continue;
      // A process has one file. Another that names its pid, in another folder, was left by an
      // earlier holder of the pid, which ended before this one started.
      const auto same =
          std::ranges::find(live, file.pid, [](const LiveFile& each) { return each.first.pid; });
      if (same == live.end()) {
        live.emplace_back(std::move(file), &dir);
      } else if (file.started_at_ms > same->first.started_at_ms) {
        *same = {std::move(file), &dir};
      }
    }
  }
  return live;
}

/// A working folder is looked at only as a last resort, and off this thread: it may lie on a
/// dead mount.
bool ClaudeCollector::add_dirs_around(const std::vector<Pid>& pids,
                                      const std::vector<LiveFile>& live,
                                      const ProcessSnapshot& snapshot) {
  bool added = false;
  for (const Pid pid : pids) {
    if (std::ranges::count(live, pid, [](const LiveFile& each) { return each.first.pid; }) > 0) {
      continue;
    }
    const std::uint64_t started_ms = started_ms_of(pid, snapshot);
    const std::uint64_t now_ms = snapshot.now.unix_ms;
    const auto& own = dirs_around_.get({pid, started_ms}, snapshot.full_tick,
                                       [=] { return own_dir_around(pid, started_ms, now_ms); });
    if (!own) continue;
    const std::size_t before = resolved_dirs_.size();
    add_config_dir(resolved_dirs_, *own);
    added = added || resolved_dirs_.size() != before;
  }
  return added;
}

AgentSession ClaudeCollector::build_session(const SessionFile& file, const ClaudeConfigDir& dir,
                                            const TranscriptChoice& choice,
                                            FollowedSession& followed,
                                            const ProcessSnapshot& snapshot) {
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
  const std::uint64_t started_ms = process_start_ms(file, snapshot);
  const OpenWork work = open_work(file, transcript, started_ms);
  session.status = derive_status(file, work, has_busy_descendant(family, snapshot));
  add_work(session, work);
  add_effort_and_context(session, transcript,
                         with_chosen_model(settings_.read(file.cwd, dir.root(), snapshot.full_tick),
                                           snapshot, file.pid));

  if (choice.subagents_folder) {
    // An idle process runs no call, though it may have resumed a session that left one open.
    const std::uint64_t since_ms = file.status == "idle" ? snapshot.now.unix_ms : started_ms;
    session.subagents = followed.subagents.read(*choice.subagents_folder, since_ms, snapshot.now);
  }
  add_memory(session, choice.project_folder);
  return session;
}

}  // namespace orvex
