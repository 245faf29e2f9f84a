#include "collector/codex/codex_collector.h"

#include <algorithm>
#include <map>

#include "collector/codex/pairing.h"
#include "collector/codex/rollout_files.h"
#include "collector/command_line.h"
#include "collector/rate_limits.h"
#include "platform/path.h"
#include "platform/processes.h"

namespace orvex {
namespace {

/// A file without a session still counts for its quota record until it is this old.
constexpr std::uint64_t HARVEST_MAX_AGE_SECS = 301;

std::vector<Rollout*> find_all(RolloutStore& store, const std::vector<Path>& paths) {
  std::vector<Rollout*> rollouts;
  for (const Path& path : paths) {
    if (Rollout* rollout = store.find(path)) rollouts.push_back(rollout);
  }
  return rollouts;
}

/// The terminals, and the MCP servers unless they are suppressed, without their launchers.
std::vector<CodexCandidate> find_candidates(const ProcessSnapshot& snapshot, RolloutStore& store) {
  std::vector<Pid> pids = snapshot.codex_pids(CodexRole::Terminal);
  for (const Pid pid : snapshot.codex_pids(CodexRole::McpServer)) {
    if (!snapshot.mcp_server_pids.contains(pid)) pids.push_back(pid);
  }
  const std::set<Pid> launchers = find_launchers(AgentCli::Codex, pids, snapshot.processes);

  std::vector<CodexCandidate> candidates;
  for (const Pid pid : pids) {
    if (launchers.contains(pid)) continue;
    const ProcessInfo& process = snapshot.processes.at(pid);
    candidates.push_back({.pid = pid,
                          .exec_mode = has_word(process.command, "exec"),
                          .resumes = has_word(process.command, "resume"),
                          .started_at_ms = process.started_at_ms,
                          .working_folder = platform::process_working_folder(pid),
                          .held = find_all(store, held_rollouts(pid))});
  }
  return candidates;
}

}  // namespace

/// The working values of one `collect`.
struct CodexCollector::Tick {
  const ProcessSnapshot& snapshot;
  /// The rollouts of today's folder.
  std::vector<Rollout*> today;
  /// Its JSON Lines files of any name, but for links and the hidden ones of MCP servers.
  std::vector<Rollout*> plain_files;
  /// The rollouts of the app-servers, and whose each is.
  std::vector<Rollout*> served;
  std::map<const Rollout*, Pid> servers;
  std::vector<AgentSession> sessions;
};

CodexCollector::CodexCollector(const platform::UserFolders& folders)
    : quota_(codex_rate_limit_cache_path(folders)) {
  const Path root = platform::join_path(folders.profile.value_or(""), ".codex");
  sessions_dir_ = platform::join_path(root, "sessions");
  config_root_ = platform::display_path(root, folders.profile);
}

std::vector<AgentSession> CodexCollector::collect(const ProcessSnapshot& snapshot) {
  Tick tick{snapshot};
  if (platform::file_info(sessions_dir_)) {
    served_processes_.update(snapshot);
    find_rollouts(tick);
    add_cli_sessions(tick);
    if (!find_codex_app_server_pids(snapshot).empty()) add_desktop_sessions(tick);
    harvest_quota(tick);
  }
  rollouts_.end_tick();
  quota_.end_tick(snapshot.now);
  return std::move(tick.sessions);
}

void CodexCollector::find_rollouts(Tick& tick) {
  const Path today = codex_today_dir(sessions_dir_, tick.snapshot.now);
  for (const platform::FolderEntry& entry : platform::list_folder(today)) {
    if (!platform::stem_if_extension(entry.name, "jsonl")) continue;
    Rollout* rollout = rollouts_.find(platform::join_path(today, entry.name));
    if (rollout == nullptr) continue;
    if (is_rollout_name(entry.name)) tick.today.push_back(rollout);
    if (entry.kind != platform::FileKind::Link) tick.plain_files.push_back(rollout);
  }

  const auto add_served = [&](Pid server, const std::vector<Path>& paths) {
    for (Rollout* rollout : find_all(rollouts_, paths)) {
      if (tick.servers.emplace(rollout, server).second) tick.served.push_back(rollout);
    }
  };
  // The scan reports a tick later at best, so the open files, which are cheap, are asked for now.
  for (const Pid server : find_codex_app_server_pids(tick.snapshot)) {
    add_served(server, held_rollouts(server));
  }
  for (const auto& [server, paths] : tick.snapshot.app_server_rollouts) add_served(server, paths);

  for (const Path& path : tick.snapshot.mcp_rollout_paths) {
    Rollout* hidden = rollouts_.find(path);
    if (hidden == nullptr) continue;
    hidden->claimed = true;
    std::erase(tick.plain_files, hidden);
  }
}

void CodexCollector::add_cli_sessions(Tick& tick) {
  std::vector<CodexCandidate> candidates = find_candidates(tick.snapshot, rollouts_);
  pair_rollouts(candidates, tick.today, tick.served, tick.snapshot.now);
  for (const CodexCandidate& candidate : candidates) {
    if (candidate.rollout == nullptr) continue;
    add_session(tick, *candidate.rollout,
                {.pid = candidate.pid, .cli_process = true, .exec_mode = candidate.exec_mode});
  }
}

void CodexCollector::add_desktop_sessions(Tick& tick) {
  const Now& now = tick.snapshot.now;
  std::vector<Rollout*> found = find_all(rollouts_, tree_scan_.latest());
  tree_scan_.start_if_due(now, false, [folder = sessions_dir_, now] {
    return scan_recent_rollouts(folder, DESKTOP_MAX_AGE_SECS, now);
  });
  found.insert(found.end(), tick.today.begin(), tick.today.end());
  found.insert(found.end(), tick.served.begin(), tick.served.end());
  std::ranges::stable_sort(found, std::greater(), &Rollout::modified_ms);

  for (Rollout* rollout : found) {
    if (!is_younger_than(rollout->modified_ms(), DESKTOP_MAX_AGE_SECS, now)) break;
    if (rollout->claimed || !rollout->state().is_desktop()) continue;
    const auto server = tick.servers.find(rollout);
    add_session(
        tick, *rollout,
        {.pid = server == tick.servers.end() ? std::nullopt : std::optional(server->second)});
  }
}

void CodexCollector::add_session(Tick& tick, Rollout& rollout, CodexProcessRef process) {
  const RolloutState& state = rollout.state();
  if (state.session_id.empty()) return;
  rollout.claimed = true;
  quota_.offer_rate_limits(state.rate_limits);
  process.served = served_processes_.of_session(state.session_id);
  tick.sessions.push_back(build_codex_session(state, process, tick.snapshot));
  tick.sessions.back().config_root = config_root_;
}

void CodexCollector::harvest_quota(const Tick& tick) {
  for (Rollout* file : tick.plain_files) {
    if (!is_younger_than(file->modified_ms(), HARVEST_MAX_AGE_SECS, tick.snapshot.now)) continue;
    if (!file->state().session_id.empty()) quota_.offer_rate_limits(file->state().rate_limits);
  }
}

}  // namespace orvex
