#include "app/kills.h"

#include <fmt/core.h>

#include <algorithm>

#include "app/summaries.h"
#include "base/hygiene.h"
#include "base/numbers.h"
#include "base/text.h"
#include "base/utf8.h"
#include "collector/command_line.h"
#include "platform/processes.h"

namespace orvex {
namespace {

constexpr std::uint64_t CONFIRM_WITHIN_MS = 2000;
/// Longer than keyboards usually wait before they repeat a key.
constexpr std::uint64_t RELEASED_AFTER_MS = 750;

/// Null also when the filter hides the selected session: nothing is killed unseen.
const AgentSession* killable_session(const App& app) {
  if (std::ranges::count(app.visible_sessions(), app.selected) == 0) return nullptr;
  const AgentSession& session = app.sessions[app.selected];
  const bool has_process =
      session.status != SessionStatus::Unknown && session.status != SessionStatus::Done;
  return has_process ? &session : nullptr;
}

bool confirms(const PendingKill& armed, const AgentSession& session, const Now& now) {
  return armed.pid == session.pid && armed.session_id == session.session_id &&
         saturating_sub(now.steady_ms, armed.at) < CONFIRM_WITHIN_MS;
}

std::string kill_label(const App& app, const AgentSession& session) {
  if (session.pid_kind == PidKind::Guess) {
    return fmt::format("PID {} (may be another session's terminal)", session.pid);
  }
  const auto title = app.summaries.titles.find(session.session_id);
  return title != app.summaries.titles.end() ? title->second : fmt::format("PID {}", session.pid);
}

/// Notes a kill key, and says whether its run began on the process that is selected now.
bool extend_run(App& app) {
  const AgentSession* session = app.selected_session();
  const Pid pid = session == nullptr ? 0 : session->pid;
  std::optional<KillKeyRun>& run = app.kill_key_run;
  if (!run || saturating_sub(app.now.steady_ms, run->at) >= RELEASED_AFTER_MS) run = {.pid = pid};
  run->at = app.now.steady_ms;
  return run->pid == pid;
}

/// Takes the question off the screen too.
std::optional<PendingKill> disarm(App& app) {
  if (app.pending_kill) app.status.reset();
  return std::exchange(app.pending_kill, std::nullopt);
}

/// Whether the process was ended. A refusal is reported.
Result<bool> end_process(App& app, Pid pid, platform::Ending ending,
                         const std::function<bool(std::string_view)>& is_expected) {
  auto ended = end_process_if(pid, ending, is_expected);
  app.now = platform::read_clock();
  if (!ended) app.set_status(fmt::format("PID {} was not killed: {}", pid, ended.error().text));
  return ended;
}

void kill_agent(App& app, const AgentSession& session) {
  const bool is_daemon = session.pid_kind == PidKind::Daemon;
  const Result<bool> ended =
      is_daemon ? Result<bool>(false)
                : end_process(app, session.pid, platform::Ending::Force, is_agent_command_output);
  if (!ended) return;
  std::string outcome;
  if (session.turn_in_daemon && (*ended || is_daemon)) {
    outcome = *ended ? "Terminal killed; its turn goes on in the Codex daemon"
                     : "The turn goes on: the Codex daemon is never killed";
  } else if (!*ended) {
    outcome = fmt::format("PID {} is no longer a known agent process", session.pid);
  }
  if (*ended) refresh_with_titles(app);
  if (!outcome.empty()) app.set_status(outcome);
}

std::string with_unprintables_blanked(std::string_view command) {
  std::string text;
  while (!command.empty()) {
    const DecodedChar next = decode_char(command);
    const bool blank = is_control(next.code) || next.code == '?' || next.code == REPLACEMENT_CHAR;
    append_char(text, blank ? U' ' : next.code);
    command.remove_prefix(next.size);
  }
  return std::string(trim(text));
}

}  // namespace

bool is_agent_command_output(std::string_view command) {
  if (command_runs_agent(command, AgentCli::Codex)) {
    const auto arguments = AgentArguments::parse(split_command_line(command), AgentCli::Codex);
    return codex_role(arguments) != CodexRole::AppServer;
  }
  return std::ranges::any_of(ALL_AGENTS,
                             [&](AgentCli agent) { return command_runs_agent(command, agent); });
}

bool shows_same_command(std::string_view listed, std::string_view recorded) {
  return !listed.empty() &&
         with_unprintables_blanked(listed) == with_unprintables_blanked(recorded);
}

void App::kill_selected() {
  const auto armed = disarm(*this);
  const AgentSession* session = killable_session(*this);
  if (!extend_run(*this) || session == nullptr) return;
  if (armed && confirms(*armed, *session, now)) {
    kill_agent(*this, *session);
    // However long that took, a held key has gone on repeating.
    kill_key_run = {armed->pid, platform::read_clock().steady_ms};
  } else {
    pending_kill = PendingKill{session->pid, session->session_id, now.steady_ms};
    set_status("Press x again to kill: " + kill_label(*this, *session));
  }
}

void App::ignore_kill_key() {
  disarm(*this);
  extend_run(*this);
}

void App::release_kill_key() {
  disarm(*this);
  kill_key_run.reset();
}

void App::kill_orphan_ports() {
  std::vector<Pid> pids(orphan_ports.size());
  std::ranges::transform(orphan_ports, pids.begin(), &OrphanPort::pid);
  const platform::PortMap ports = platform::listening_ports(pids);
  for (const OrphanPort& orphan : orphan_ports) {
    if (!still_listens(orphan, ports)) continue;
    (void)end_process(*this, orphan.pid, platform::Ending::Ask, [&](std::string_view listed) {
      return shows_same_command(listed, orphan.command);
    });
  }
  refresh_with_titles(*this);
}

}  // namespace orvex
