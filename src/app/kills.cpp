/*
 * Ends processes on request: the selected row's agent by force, and the owners of chosen orphan
 * ports by asking. Both ways give end_process_if() a pid, a start time and a test of the command
 * line, because a pid may by now belong to something else. Both then go through finish_kill(),
 * which refreshes if needed before it shows a message.
 */
#include "app/kills.h"

#include <fmt/core.h>

#include <algorithm>
#include <utility>

#include "app/summaries.h"
#include "base/hygiene.h"
#include "base/text.h"
#include "base/utf8.h"
#include "collector/command_line.h"
#include "platform/processes.h"

namespace orvex {
namespace {

struct KillOutcome {
  bool needs_refresh = false;
  /// Empty when all is as the user expects.
  std::string message;
};

std::string refusal_text(Pid pid, const Error& error) {
  return fmt::format("PID {} was not killed: {}", pid, error.text);
}

/// A server goes on serving its other sessions, so a row never ends it.
std::string why_spared(const AgentSession& session) {
  if (session.turn_in_daemon) return "The turn goes on: the Codex daemon is never killed";
  const bool is_codex = session.agent_cli == AgentCli::Codex;
  return fmt::format("It serves other sessions too: the {} is never killed",
                     is_codex ? "Codex daemon" : "OpenCode server");
}

KillOutcome kill_agent(const AgentSession& session) {
  // Shared servers are turned away before anything is sent to the process.
  if (session.pid_kind == PidKind::Daemon) return {false, why_spared(session)};
  // The process may have become another user's since it was shown, and is no longer the row's.
  const auto is_the_rows = [&](std::string_view command) {
    return is_killable_agent_command(command) && !platform::runs_as_another_user(session.pid);
  };
  const auto ended = end_process_if({session.pid, session.pid_started_at_ms},
                                    platform::Ending::Force, is_the_rows);
  if (!ended) return {false, refusal_text(session.pid, ended.error())};
  // Here nothing went wrong, but the process did not pass the test. Only a process that was really
  // ended asks for a refresh.
  if (!*ended)
    return {false, fmt::format("PID {} is no longer a known agent process", session.pid)};
  return {true,
          session.turn_in_daemon ? "Terminal killed; its turn goes on in the Codex daemon" : ""};
}

/// The children that a kill waits for may have taken seconds, which are not the message's.
void finish_kill(App& app, const KillOutcome& outcome) {
  app.now = platform::read_clock();
  if (outcome.needs_refresh) refresh_with_titles(app);
  app.now = platform::read_clock();
  if (!outcome.message.empty()) app.set_status(outcome.message);
}

std::string with_unprintables_blanked(std::string_view command) {
  std::string text;
  while (!command.empty()) {
    const DecodedChar next = decode_char(command);
    // Both sides are reduced to the same text: a recorded "serve\tx" and a listed "serve?x" each
    // become "serve x". A real question mark is blanked too, which is why both sides must pass
    // through here.
    const bool blank = is_control(next.code) || next.code == '?' || next.code == REPLACEMENT_CHAR;
    append_char(text, blank ? U' ' : next.code);
    command.remove_prefix(next.size);
  }
  return std::string(trim(text));
}

}  // namespace

bool is_killable_agent_command(std::string_view command) {
  const std::vector<std::string> words = split_command_line(command);
  // One agent must satisfy both conditions: the command runs it, and its arguments do not make it
  // a server.
  return std::ranges::any_of(ALL_AGENTS, [&](AgentCli agent) {
    return command_runs_agent(command, agent) &&
           !serves_clients(agent, AgentArguments::parse(words, agent));
  });
}

bool shows_same_command(std::string_view listed, std::string_view recorded) {
  // An empty listing shows nothing to compare. Without this test it would match a recorded "?",
  // which is also trimmed to nothing.
  return !listed.empty() &&
         with_unprintables_blanked(listed) == with_unprintables_blanked(recorded);
}

void App::kill_selected() {
  // The kill is disarmed before any check, so a press that is turned down must be armed anew.
  const auto armed = std::exchange(pending_kill, std::nullopt);
  const AgentSession* session = selected_session();
  if (!armed || session == nullptr || !armed->names(*session)) return;
  // A successful kill may have no message, and an older status would then remain.
  status.reset();
  finish_kill(*this, kill_agent(*session));
}

void App::kill_orphan_ports(const std::vector<OrphanPort>& chosen) {
  std::vector<Pid> pids(chosen.size());
  std::ranges::transform(chosen, pids.begin(), &OrphanPort::pid);
  // The ports are read anew, once for all chosen entries, so that a process that has stopped
  // listening since it was shown is left alone.
  const platform::PortMap ports = platform::listening_ports(pids);
  KillOutcome outcome{.needs_refresh = true};
  for (const OrphanPort& orphan : chosen) {
    if (!still_listens(orphan, ports)) continue;
    const auto ended = end_process_if(
        {orphan.pid, orphan.started_at_ms}, platform::Ending::Ask,
        [&](std::string_view listed) { return shows_same_command(listed, orphan.command); });
    // A refusal does not stop the loop. The message holds one text, so the last refusal is the one
    // shown.
    if (!ended) outcome.message = refusal_text(orphan.pid, ended.error());
  }
  finish_kill(*this, outcome);
}

}  // namespace orvex
