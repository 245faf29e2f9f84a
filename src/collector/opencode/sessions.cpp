/*
 * Matches the database's rows with the terminals that run OpenCode, and builds a session for each
 * row that gets one. Rows are first reduced to the records that pairing works on, where an open
 * turn counts as running only if something suggests that it still is. The paired process then
 * supplies memory, children and signs of work, and the row supplies the rest. A session's status
 * is judged from both.
 */
#include "collector/opencode/sessions.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/text.h"

namespace orvex {
namespace {

// Used in two tests: how long an update counts as recent, and how long after it the start of a
// command still ties that command to the turn.
constexpr std::uint64_t RECENT_UPDATE_MS = 30'000;
constexpr double WORKING_CPU_PERCENT = 1.0;

/// What OpenCode calls a session until its own title has come.
constexpr std::string_view PLACEHOLDER_TITLE = "New session - ";

bool is_mid_turn(const OpenCodeRow& row, const ProcessInfo& process, const Now& now) {
  // A turn stays open for good when an earlier process was killed in it.
  const bool by_this_process = row.time_updated >= process.started_at_ms;
  // A known turn state decides alone. An open turn last updated at 5,000 is not the work of a
  // process started at 9,000.
  if (row.turn_open) return *row.turn_open && by_this_process;
  // Without a turn state, a fresh update or a busy process has to do: an update 29 s old counts,
  // one of exactly 30 s does not. An update time ahead of the clock gives an age of 0 instead of
  // wrapping round to a huge one.
  return saturating_sub(now.unix_ms, row.time_updated) < RECENT_UPDATE_MS ||
         process.cpu_percent > WORKING_CPU_PERCENT;
}

/// A kill leaves a turn open for good. Once the folder has seen later work, only a command that
/// the turn has started shows that it still runs.
bool shows_life(const OpenCodeRow& row, const std::vector<OpenCodeRow>& rows,
                const std::vector<Terminal>& terminals, const ProcessSnapshot& snapshot) {
  // The comparison is strict, so a row is never later work than itself.
  const auto is_later_work = [&](const OpenCodeRow& other) {
    return other.directory == row.directory && other.time_updated > row.time_updated;
  };
  const auto is_its_command = [&](Pid pid) {
    const std::uint64_t started_ms = snapshot.processes.at(pid).started_at_ms;
    // For a row updated at 100,000, starts from 99,000 to 129,999 count. The second of slack is
    // added on the left, as subtracting it from a small update time would wrap.
    return started_ms + 1000 >= row.time_updated &&
           started_ms < row.time_updated + RECENT_UPDATE_MS;
  };
  // The commands below all terminals are searched, because pairing has yet to decide which
  // terminal the row belongs to.
  return std::ranges::none_of(rows, is_later_work) ||
         std::ranges::any_of(terminals, [&](const Terminal& terminal) {
           return std::ranges::any_of(descendants(terminal.pid, snapshot.children), is_its_command);
         });
}

std::string model_text(const OpenCodeRow& row) {
  if (row.model.empty()) return "-";
  return row.provider.empty() ? row.model : row.provider + '/' + row.model;
}

AgentSession build_session(const OpenCodeRow& row, const ProcessInfo& process,
                           const ProcessSnapshot& snapshot) {
  const std::vector<Pid> below = descendants(process.pid, snapshot.children);
  // Either sign is enough, so a busy command below the process shows as thinking even when the
  // turn is closed.
  const bool thinking =
      is_mid_turn(row, process, snapshot.now) || has_busy_descendant(below, snapshot);
  const std::string model = model_text(row);
  const std::uint64_t window = contains(model, "[1m]") ? 1'000'000 : 200'000;
  // The session's totals stand in only where no reply gave a context size, and their sum
  // saturates.
  const std::uint64_t context =
      row.context_tokens.value_or(saturating_add(row.total_input, row.total_output));
  return {
      .session_id = row.id,
      .cwd = row.directory,
      .project_name = row.project_name.empty() ? project_name_of(row.directory) : row.project_name,
      .model = model,
      .tasks = {std::string(thinking ? THINKING_TASK : WAITING_TASK)},
      .version = row.version,
      .children = child_processes(below, snapshot),
      .first_prompt = row.title.starts_with(PLACEHOLDER_TITLE) ? "" : row.title,
      .agent_cli = AgentCli::OpenCode,
      .started_at_ms = row.time_created,
      .context_percent = context_percent(context, window),
      .input_tokens = row.total_input,
      .output_tokens = row.total_output,
      .cache_read_tokens = row.total_cache_read,
      .cache_create_tokens = row.total_cache_write,
      .mem_mb = snapshot.mem_mb(process.pid),
      .context_window = window,
      .pid = process.pid,
      .turn_count = row.turn_count,
      .status = thinking ? SessionStatus::Thinking : SessionStatus::Waiting};
}

}  // namespace

std::vector<AgentSession> collect_opencode_sessions(const std::vector<OpenCodeRow>& rows,
                                                    const std::vector<Terminal>& terminals,
                                                    SessionPairs& pairs,
                                                    const ProcessSnapshot& snapshot) {
  std::vector<RecordedSession> recorded;
  recorded.reserve(rows.size());
  for (const OpenCodeRow& row : rows) {
    // An absent turn state compares unequal to true, so it counts as no running turn.
    const bool turn_open = row.turn_open == true;
    recorded.push_back({.id = row.id,
                        .folder = row.directory,
                        .begun_ms = row.time_created,
                        .used_ms = row.time_updated,
                        .written_ms = row.time_updated,
                        .turn_running = turn_open && shows_life(row, rows, terminals, snapshot)});
  }
  // The previous pairs are read by the call and replaced by its result, so the caller must pass
  // the same object at each tick.
  pairs = pair_sessions(AgentCli::OpenCode, terminals, recorded, pairs, snapshot.now);

  std::vector<AgentSession> sessions;
  for (const OpenCodeRow& row : rows) {
    // `at` needs an entry for each row's id; a pid of 0 marks a row without a terminal.
    const SessionPair& pair = pairs.at(row.id);
    if (pair.pid == 0) continue;
    sessions.push_back(build_session(row, *snapshot.find(pair.pid), snapshot));
    if (pair.is_guess) sessions.back().pid_kind = PidKind::Guess;
    // Tested last, so a process that serves clients is marked as a daemon even when its pairing
    // was a guess.
    if (serves_clients(AgentCli::OpenCode, snapshot.arguments.at(pair.pid))) {
      sessions.back().pid_kind = PidKind::Daemon;
    }
  }
  return sessions;
}

}  // namespace orvex
