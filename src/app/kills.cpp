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
  const auto title = app.summaries.titles.find(session.session_id);
  return title != app.summaries.titles.end() ? title->second : fmt::format("PID {}", session.pid);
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
  if (command_runs_agent(command, AgentCli::Codex)) return !contains(command, " app-server");
  return std::ranges::any_of(ALL_AGENTS,
                             [&](AgentCli agent) { return command_runs_agent(command, agent); });
}

bool shows_same_command(std::string_view listed, std::string_view recorded) {
  return !listed.empty() &&
         with_unprintables_blanked(listed) == with_unprintables_blanked(recorded);
}

void App::kill_selected() {
  const AgentSession* session = killable_session(*this);
  if (session == nullptr) return;
  const auto armed = std::exchange(pending_kill, std::nullopt);
  if (!armed || !confirms(*armed, *session, now)) {
    pending_kill = PendingKill{session->pid, session->session_id, now.steady_ms};
    set_status("Press x again to kill: " + kill_label(*this, *session));
  } else if (end_process_if(session->pid, platform::Ending::Force, is_agent_command_output)) {
    refresh_with_titles(*this);
  } else {
    set_status(fmt::format("PID {} is no longer a known agent process", session->pid));
  }
}

void App::kill_orphan_ports() {
  std::vector<Pid> pids(orphan_ports.size());
  std::ranges::transform(orphan_ports, pids.begin(), &OrphanPort::pid);
  const platform::PortMap ports = platform::listening_ports(pids);
  for (const OrphanPort& orphan : orphan_ports) {
    if (!still_listens(orphan, ports)) continue;
    end_process_if(orphan.pid, platform::Ending::Ask, [&](std::string_view listed) {
      return shows_same_command(listed, orphan.command);
    });
  }
  refresh_with_titles(*this);
}

}  // namespace orvex
