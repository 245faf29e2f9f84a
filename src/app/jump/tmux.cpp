/*
 * Finds the tmux pane that hosts a process by walking up the process tree, then selects its
 * session, window and pane. Each step is a separate run of the tmux command, from the outside in,
 * and an error other than a missing client stops the rest.
 */
#include "app/jump/tmux.h"

#include <fmt/core.h>

#include "base/numbers.h"
#include "base/text.h"
#include "collector/process_table.h"
#include "platform/child.h"
#include "platform/environment.h"

namespace orvex {
namespace {

// The pid comes first so that the first blank ends it, even if the session name contains blanks.
constexpr const char* PANE_FORMAT = "#{pane_pid} #{session_name}:#{window_index}.#{pane_index}";

Result<platform::ChildResult> run_tmux(std::vector<std::string> arguments) {
  auto tmux = platform::run_child({.program = "tmux", .arguments = std::move(arguments)});
  if (!tmux) return Error{fmt::format("tmux not runnable ({})", tmux.error().text)};
  return tmux;
}

Result<> select(const std::string& command, const std::string& target) {
  const auto tmux = run_tmux({command, "-t", target});
  if (!tmux) return tmux.error();
  if (tmux->success) return {};
  const std::string message = joined_output_lines(tmux->err + '\n' + tmux->out);
  return Error{message.empty() ? fmt::format("{} exited {}", command, tmux->status_text) : message};
}

}  // namespace

std::optional<std::string> find_tmux_pane(std::string_view panes, Pid pid,
                                          const ProcessMap& processes) {
  while (const auto line = next_line(panes)) {
    const auto blank = line->find(' ');
    const auto pane_pid = parse_integer<Pid>(line->substr(0, blank));
    // A line without a blank must be skipped here, since npos + 1 wraps to 0 and the whole line
    // would be returned as the target.
    if (blank == std::string_view::npos || !pane_pid) continue;
    if (*pane_pid == pid || descends_from(pid, *pane_pid, processes)) {
      return std::string(line->substr(blank + 1));
    }
  }
  return std::nullopt;
}

JumpOutcome TmuxBackend::jump(Pid pid) const {
  if (!platform::env_var("TMUX")) return {};
  const auto panes = run_tmux({"list-panes", "-a", "-F", PANE_FORMAT});
  if (!panes) return JumpOutcome::failed(panes.error().text);
  const auto pane = find_tmux_pane(panes->out, pid, ProcessTable().read_process_table({}));
  // A process outside every pane is not a failure of tmux, so the outcome is not applicable.
  if (!pane) return {};

  // For "work:2.1" the three targets are "work", "work:2" and the whole text.
  Result<> selected = select("switch-client", pane->substr(0, pane->find(':')));
  // Without an attached client, selecting is still right.
  if (selected || contains(selected.error().text, "no current client")) {
    selected = select("select-window", pane->substr(0, pane->rfind('.')));
  }
  if (selected) selected = select("select-pane", *pane);
  if (!selected) return JumpOutcome::failed(selected.error().text);
  return {JumpOutcome::Kind::Jumped};
}

}  // namespace orvex
