/*
 * Brings forward the cmux workspace that hosts a process, found through the CMUX_ variables in
 * that process's own environment. jump() first runs the command line tool and turns to AppleScript
 * only when the tool's output tells of a broken pipe. A process without a workspace id gives the
 * default outcome, not applicable, which lets another backend try.
 */
#include "app/jump/cmux.h"

#include <fmt/core.h>

#include <optional>

#include "base/text.h"
#include "platform/child.h"
#include "platform/environment.h"
#include "platform/processes.h"

namespace orvex {
namespace {

constexpr const char* SOCKET_BROKEN = "socket broken; restart cmux";

// Both placeholders are pasted in as script text, so ids must be quoted beforehand. The closing
// `error` makes osascript fail when no tab matches; otherwise a missing workspace would count as a
// jump.
constexpr std::string_view FOCUS_SCRIPT = R"(tell application "cmux"
  repeat with w in windows
    repeat with candidate in tabs of w
      if id of candidate is {workspace} then
        select tab candidate{focus}
        activate window w
        return true
      end if
    end repeat
  end repeat
  error "cmux workspace not found"
end tell)";

/// An empty variable counts as absent.
std::optional<std::string> agent_env(Pid pid, std::string_view name) {
  auto value = platform::process_env_var(pid, name);
  return value && !value->empty() ? value : std::nullopt;
}

bool output_has_broken_pipe(const platform::ChildResult& child) {
  return contains(child.err, "Broken pipe") || contains(child.out, "Broken pipe");
}

std::string command_failure_text(std::string_view label, const platform::ChildResult& child) {
  if (output_has_broken_pipe(child)) return SOCKET_BROKEN;
  std::string detail = joined_output_lines(child.err);
  if (detail.empty()) detail = joined_output_lines(child.out);
  return fmt::format("{} exited {}{}{}", label, child.status_text, detail.empty() ? "" : ": ",
                     detail);
}

std::string applescript_quote(std::string_view text) {
  // Backslashes are doubled first. In the other order, the backslash put before a quote would
  // itself be doubled and the quote would end the string early.
  return '"' + replace_all(replace_all(text, "\\", "\\\\"), "\"", "\\\"") + '"';
}

/// The tool must talk to the agent's cmux, which need not be the one that hosts this program.
platform::Command select_command(Pid pid, const std::string& workspace) {
  platform::Command command{.program = agent_env(pid, "CMUX_BUNDLED_CLI_PATH").value_or("cmux"),
                            .arguments = {"workspace", "select", workspace},
                            .env_remove = platform::env_var_names()};
  // The list starts with every variable name of this program and is cut down to the CMUX_ ones, so
  // the child still inherits the rest, such as PATH.
  std::erase_if(command.env_remove, [](const auto& name) { return !name.starts_with("CMUX_"); });
  for (const char* name : {"CMUX_SOCKET_PATH", "CMUX_SOCKET", "CMUX_SOCKET_PASSWORD"}) {
    // A variable that the agent lacks stays removed instead of falling back to this program's
    // value.
    if (const auto value = agent_env(pid, name)) command.env_set.emplace_back(name, *value);
  }
  return command;
}

JumpOutcome focus_by_applescript(Pid pid, const std::string& workspace) {
  auto surface = agent_env(pid, "CMUX_PANEL_ID");
  if (!surface) surface = agent_env(pid, "CMUX_SURFACE_ID");
  // The leading newline puts the focus statement on a line of its own, as AppleScript needs.
  // Without either id, only the tab is selected.
  const std::string focus =
      surface ? fmt::format("\n        focus (first terminal of w whose id is {})",
                            applescript_quote(*surface))
              : "";
  const std::string script = fmt::format(
      FOCUS_SCRIPT, fmt::arg("workspace", applescript_quote(workspace)), fmt::arg("focus", focus));
  const auto osascript = platform::run_child({.program = "osascript", .arguments = {"-e", script}});
  // The broken socket is what led here, so it is reported when osascript cannot be run.
  if (!osascript) return JumpOutcome::failed(SOCKET_BROKEN);
  if (osascript->success) return {JumpOutcome::Kind::Jumped};
  return JumpOutcome::failed(command_failure_text("AppleScript focus", *osascript));
}

}  // namespace

JumpOutcome CmuxBackend::jump(Pid pid) const {
  const auto workspace = agent_env(pid, "CMUX_WORKSPACE_ID");
  if (!workspace) return {};
  const auto tool = platform::run_child(select_command(pid, *workspace));
  if (!tool)
    return JumpOutcome::failed(fmt::format("cmux CLI not runnable ({})", tool.error().text));
  if (tool->success) return {JumpOutcome::Kind::Jumped};
  if (output_has_broken_pipe(*tool)) return focus_by_applescript(pid, *workspace);
  return JumpOutcome::failed(command_failure_text("workspace select", *tool));
}

}  // namespace orvex
