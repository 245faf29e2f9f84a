#include "collector/codex/codex_collector.h"

#include <algorithm>
#include <set>
#include <utility>

#include "base/numbers.h"
#include "base/text.h"
#include "collector/codex/rollout_files.h"
#include "collector/rate_limits.h"
#include "collector/terminals.h"
#include "platform/path.h"

namespace orvex {
namespace {

/// A file without a session still counts for its quota record until it is this old.
constexpr std::uint64_t HARVEST_MAX_AGE_SECS = 301;
/// Only the newest record counts, and that lies in one of the files written last.
constexpr std::size_t HARVEST_MAX_FILES = 5;
/// Rollouts of today's that a listing offers to each terminal that holds nothing.
constexpr std::size_t OFFERED_PER_TERMINAL = 4;

std::vector<Rollout*> find_all(RolloutStore& store, const std::vector<Path>& paths) {
  std::vector<Rollout*> rollouts;
  for (const Path& path : paths) {
    if (Rollout* rollout = store.find(path)) rollouts.push_back(rollout);
  }
  return rollouts;
}

/// Claims what the terminal holds open, and gives its session's; null when there is none. It also
/// holds the rollouts of its subagents, and for a moment the one that it has just left.
Rollout* claim_held(const Terminal& terminal, RolloutStore& store) {
  const auto rank = [](Rollout* rollout) {
    return std::pair(rollout->head().source != "subagent", rollout->head().started_at_ms);
  };
  Rollout* own = nullptr;
  for (Rollout* rollout : find_all(store, held_rollouts(terminal.pid))) {
    if (std::exchange(rollout->claimed, true) || rollout->head().session_id.empty()) continue;
    if (own == nullptr || rank(rollout) > rank(own)) own = rollout;
  }
  return own;
}

/// Its first record has yet to come, and may name any session: it is ruled out by none.
bool awaits_first_record(Rollout& rollout) { return rollout.head().session_id.empty(); }

bool may_be_a_terminals(const RolloutState& head) {
  return !head.session_id.empty() && !head.is_desktop() && head.source != "mcp" &&
         head.source != "subagent";
}

RecordedSession summarize(const RolloutState& state, std::uint64_t modified_ms) {
  return {.id = state.session_id,
          .folder = state.cwd,
          .begun_ms = state.started_at_ms,
          .used_ms = modified_ms,
          .written_ms = modified_ms,
          .exec_mode = state.source == "exec",
          .interactive = !state.source.empty() && state.source != "exec"};
}

/// Whether the terminal holds nothing and could own the rollout, going by its first record.
bool could_be_of(Rollout& rollout, const Terminal& terminal) {
  return terminal.held_id.empty() && rollout.modified_ms() >= terminal.started_at_ms &&
         could_own(AgentCli::Codex, terminal, summarize(rollout.head(), rollout.modified_ms()));
}

bool is_possible(Rollout& rollout, const std::vector<Terminal>& terminals) {
  return std::ranges::any_of(
      terminals, [&](const Terminal& terminal) { return could_be_of(rollout, terminal); });
}

}  // namespace

/// The working values of one `collect`.
struct CodexCollector::Tick {
  const ProcessSnapshot& snapshot;
  std::vector<Terminal> terminals;
  /// The rollouts that the terminals hold, by id.
  std::map<std::string, Rollout*> held;
  /// The earliest time of a write to a file of today's that may be of use: that of a recent
  /// session, or one that a terminal holding nothing could own.
  std::uint64_t used_since_ms = 0;
  /// The rollouts of today's folder that may be of use.
  std::vector<Rollout*> today;
  /// Its newest JSON Lines files of any name, and those of use, but for links and the hidden ones
  /// of MCP servers.
  std::vector<Rollout*> plain_files;
  /// The sessions that no terminal took, which only a change can bring into use again.
  std::set<const Rollout*> left_over;
  /// The rollouts of the app-servers, and whose each is.
  std::vector<Rollout*> served;
  std::map<const Rollout*, Pid> servers;
  /// Those of them that are open right now.
  std::set<const Rollout*> open_in_server;
  std::vector<AgentSession> sessions;

  /// Of the app-server that runs the rollout's turns, or that would; absent without any.
  std::optional<std::uint64_t> daemon_started_at_ms(const Rollout& rollout) const {
    std::optional<std::uint64_t> oldest;
    const auto holder = servers.find(&rollout);
    for (const Pid pid : find_codex_app_server_pids(snapshot)) {
      if (holder != servers.end() && holder->second != pid) continue;
      // The daemon's updater outlives it, and runs no turn.
      const bool is_updater = snapshot.arguments.at(pid).word(1) == "daemon";
      const std::uint64_t since_ms =
          is_updater ? snapshot.now.unix_ms : snapshot.processes.at(pid).started_at_ms;
      oldest = std::min(oldest.value_or(since_ms), since_ms);
    }
    return oldest;
  }

  bool is_recent_desktop(Rollout& rollout) const {
    return is_younger_than(rollout.modified_ms(), DESKTOP_MAX_AGE_SECS, snapshot.now) &&
           rollout.head().is_desktop();
  }

  /// Of use whoever the terminals are: a recent session of Codex Desktop, or one yet unnamed.
  bool is_of_use_to_all(Rollout& rollout) const {
    return is_recent_desktop(rollout) || awaits_first_record(rollout);
  }

  /// Whether a terminal holding nothing could own it, or it is of use to all.
  bool may_use(const TodayFile& file) const {
    if (!file.is_rollout) return false;
    Rollout& rollout = *file.rollout;
    return is_of_use_to_all(rollout) ||
           (may_be_a_terminals(rollout.head()) && is_possible(rollout, terminals));
  }

  RecordedSession describe(Rollout& rollout) const {
    const RolloutState& state = rollout.state();
    const auto daemon_ms = daemon_started_at_ms(rollout);
    RecordedSession session = summarize(state, rollout.modified_ms());
    session.served = open_in_server.contains(&rollout);
    session.turn_running =
        state.has_open_turn() && !is_left_by_earlier_process(state, daemon_ms.value_or(0));
    // A daemon writes on after the terminal has gone.
    if (daemon_ms && state.task_started_ms != 0) session.used_ms = state.task_started_ms;
    return session;
  }
};

CodexCollector::CodexCollector(const platform::UserFolders& folders)
    : today_(HARVEST_MAX_FILES), quota_(codex_rate_limit_cache_path(folders)) {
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
    add_turns_without_terminal(tick);
    if (!find_codex_app_server_pids(snapshot).empty()) add_desktop_sessions(tick);
    harvest_quota(tick);
    today_.end_tick(tick.used_since_ms, [&](const TodayFile& file) {
      return tick.may_use(file) && !tick.left_over.contains(file.rollout);
    });
  }
  rollouts_.end_tick();
  quota_.end_tick(snapshot.now);
  has_collected_ = true;
  return std::move(tick.sessions);
}

void CodexCollector::find_rollouts(Tick& tick) {
  const auto add_served = [&](Pid server, const std::vector<Path>& paths) {
    for (Rollout* rollout : find_all(rollouts_, paths)) {
      if (tick.servers.emplace(rollout, server).second) tick.served.push_back(rollout);
    }
  };
  // The scan reports a tick later at best, so the open files, which are cheap, are asked for now.
  for (const Pid server : find_codex_app_server_pids(tick.snapshot)) {
    add_served(server, held_rollouts(server));
  }
  tick.open_in_server = {tick.served.begin(), tick.served.end()};
  for (const auto& [server, paths] : tick.snapshot.app_server_rollouts) add_served(server, paths);

  // An MCP server's rollouts are no session, and what another user's process holds is no one's.
  std::set<Path> set_aside = tick.snapshot.mcp_rollout_paths;
  for (const Pid pid : tick.snapshot.others_agents.at(AgentCli::Codex)) {
    for (Path& path : held_rollouts(pid)) set_aside.insert(std::move(path));
  }
  std::vector<Rollout*> hidden;
  for (const Path& path : set_aside) {
    if (Rollout* rollout = rollouts_.find(path)) hidden.push_back(rollout);
  }
  for (Rollout* rollout : hidden) rollout->claimed = true;
  find_terminals(tick);
  find_today(tick);
  for (Rollout* rollout : hidden) std::erase(tick.plain_files, rollout);
}

void CodexCollector::find_terminals(Tick& tick) {
  tick.terminals = find_codex_terminals(tick.snapshot);
  for (Terminal& terminal : tick.terminals) {
    Rollout* held = claim_held(terminal, rollouts_);
    if (held == nullptr || held->state().session_id.empty()) continue;
    terminal.held_id = held->state().session_id;
    tick.held[terminal.held_id] = held;
  }
}

void CodexCollector::find_today(Tick& tick) {
  const Now& now = tick.snapshot.now;
  tick.used_since_ms = saturating_sub(now.unix_ms, DESKTOP_MAX_AGE_SECS * 1000);
  decltype(holding_nothing_) holding_nothing;
  for (const Terminal& terminal : tick.terminals) {
    if (!terminal.held_id.empty()) continue;
    tick.used_since_ms = std::min(tick.used_since_ms, terminal.started_at_ms);
    holding_nothing.emplace(terminal.pid, terminal.started_at_ms, terminal.folder);
  }
  // What was ruled out for the others may be this one's.
  if (!std::ranges::includes(holding_nothing_, holding_nothing)) today_.look_again();
  holding_nothing_ = std::move(holding_nothing);

  // A terminal goes on with the session that it used last, so a listing offers it only the newest
  // of those that it could own. The others wait until they change.
  std::map<Pid, std::size_t> offered;
  const auto may_take = [&](const TodayFile& file) {
    if (!file.is_rollout) return false;
    Rollout& rollout = *file.rollout;
    if (tick.is_of_use_to_all(rollout)) return true;
    if (!may_be_a_terminals(rollout.head())) return false;
    bool taken = false;
    for (const Terminal& terminal : tick.terminals) {
      if (could_be_of(rollout, terminal) && offered[terminal.pid]++ < OFFERED_PER_TERMINAL) {
        taken = true;
      }
    }
    return taken;
  };
  const Path folder = codex_today_dir(sessions_dir_, now);
  for (const TodayFile& file :
       today_.begin_tick(folder, now, tick.used_since_ms, may_take, rollouts_)) {
    if (file.is_rollout) tick.today.push_back(file.rollout);
    if (!file.is_link) tick.plain_files.push_back(file.rollout);
  }
}

std::vector<Rollout*> CodexCollector::find_remembered(const std::vector<Terminal>& terminals,
                                                      const ProcessSnapshot& snapshot) {
  const auto is_named = [&](const std::string& id) {
    return std::ranges::count(terminals, id, &Terminal::named_id) > 0;
  };
  std::erase_if(remembered_, [&](const auto& entry) {
    const auto pair = pairs_.find(entry.first);
    return (pair == pairs_.end() || pair->second.pid == 0) && !is_named(entry.first);
  });
  const auto take_finds = [&] {
    for (const auto& [id, path] : id_search_.latest()) {
      if (is_named(id) && !path.empty()) remembered_.try_emplace(id, path);
    }
  };
  take_finds();
  std::set<std::string> unknown;
  for (const Terminal& terminal : terminals) {
    const std::string& id = terminal.named_id;
    if (!id.empty() && terminal.held_id.empty() && !remembered_.contains(id)) unknown.insert(id);
  }
  if (!unknown.empty()) {
    // An id that the last search missed is looked for again only after the interval: its rollout
    // may yet appear, but the walk is long.
    const bool outdated = std::ranges::any_of(
        unknown, [&](const std::string& id) { return !id_search_.latest().contains(id); });
    id_search_.start_if_due(snapshot.now, outdated, [folder = sessions_dir_, unknown] {
      return find_rollouts_of(folder, unknown);
    });
    // The first refresh may be the only one, of a mode that prints and exits.
    if (!has_collected_) id_search_.wait(snapshot.first_tick_patience);
    take_finds();
  }
  std::vector<Path> paths;
  paths.reserve(remembered_.size());
  for (const auto& [id, path] : remembered_) paths.push_back(path);
  return find_all(rollouts_, paths);
}

void CodexCollector::add_cli_sessions(Tick& tick) {
  const std::vector<Terminal>& terminals = tick.terminals;
  std::map<std::string, Rollout*> by_id = tick.held;
  const auto consider = [&](Rollout* rollout) {
    if (rollout->claimed || !may_be_a_terminals(rollout->head())) return;
    if (const std::string& id = rollout->state().session_id; !id.empty())
      by_id.emplace(id, rollout);
  };
  std::ranges::for_each(find_remembered(terminals, tick.snapshot), consider);
  std::ranges::for_each(tick.served, consider);
  for (Rollout* rollout : tick.today) {
    if (is_possible(*rollout, terminals)) consider(rollout);
  }

  std::vector<RecordedSession> sessions;
  sessions.reserve(by_id.size());
  for (const auto& [id, rollout] : by_id) sessions.push_back(tick.describe(*rollout));
  pairs_ = pair_sessions(AgentCli::Codex, terminals, sessions, pairs_, tick.snapshot.now);
  for (const RecordedSession& each : sessions) {
    const SessionPair& pair = pairs_.at(each.id);
    const auto terminal = std::ranges::find(terminals, pair.pid, &Terminal::pid);
    if (terminal != terminals.end()) {
      add_cli_session(tick, *by_id.at(each.id), *terminal, each);
    } else if (!each.served) {
      tick.left_over.insert(by_id.at(each.id));
    }
  }
}

void CodexCollector::add_cli_session(Tick& tick, Rollout& rollout, const Terminal& terminal,
                                     const RecordedSession& recorded) {
  remembered_[recorded.id] = rollout.path();
  const auto daemon_ms =
      terminal.held_id.empty() ? tick.daemon_started_at_ms(rollout) : std::nullopt;
  AgentSession& session =
      add_session(tick, rollout,
                  {.pid = terminal.pid,
                   .cli_process = true,
                   .exec_mode = terminal.exec_mode,
                   .runner_started_at_ms = daemon_ms.value_or(terminal.started_at_ms)});
  session.pid_kind = pairs_.at(recorded.id).is_guess ? PidKind::Guess : PidKind::Own;
  session.turn_in_daemon = recorded.served && recorded.turn_running;
}

void CodexCollector::add_turns_without_terminal(Tick& tick) {
  for (Rollout* rollout : tick.served) {
    if (rollout->claimed || !may_be_a_terminals(rollout->head())) continue;
    // Editors have app-servers too.
    const std::string& originator = rollout->head().originator;
    if (!contains(originator, "tui") && !contains(originator, "cli")) continue;
    if (tick.describe(*rollout).turn_running)
      add_served_session(tick, *rollout).turn_in_daemon = true;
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
    if (!rollout->claimed && rollout->head().is_desktop() && !rollout->state().session_id.empty()) {
      add_served_session(tick, *rollout);
    }
  }
}

AgentSession& CodexCollector::add_served_session(Tick& tick, Rollout& rollout) {
  const auto server = tick.servers.find(&rollout);
  CodexProcessRef process{.runner_started_at_ms = tick.daemon_started_at_ms(rollout).value_or(0)};
  if (server != tick.servers.end()) process.pid = server->second;
  AgentSession& session = add_session(tick, rollout, process);
  session.pid_kind = PidKind::Daemon;
  return session;
}

AgentSession& CodexCollector::add_session(Tick& tick, Rollout& rollout, CodexProcessRef process) {
  const RolloutState& state = rollout.state();
  rollout.claimed = true;
  quota_.offer_rate_limits(state.rate_limits);
  process.served = served_processes_.of_session(state.session_id);
  AgentSession& session =
      tick.sessions.emplace_back(build_codex_session(state, process, tick.snapshot));
  session.config_root = config_root_;
  return session;
}

void CodexCollector::harvest_quota(const Tick& tick) {
  std::vector<Rollout*> files = tick.plain_files;
  std::ranges::stable_sort(files, std::greater(), &Rollout::modified_ms);
  files.resize(std::min(files.size(), HARVEST_MAX_FILES));
  for (Rollout* file : files) {
    if (!is_younger_than(file->modified_ms(), HARVEST_MAX_AGE_SECS, tick.snapshot.now)) break;
    if (!file->state().session_id.empty()) quota_.offer_rate_limits(file->state().rate_limits);
  }
}

}  // namespace orvex
