/*
 * Describes the processes that may hold a session, one Terminal each. A finder picks the pids from
 * the snapshot, terminals_among drops launchers and fills in start time, command and working
 * folder, and a reader of the agent's arguments then adds the session and corrects the folder.
 * That order matters, because the argument readers keep the working folder when the command line
 * names no other.
 */
#include "collector/terminals.h"

#include <algorithm>
#include <array>

#include "platform/files.h"
#include "platform/path.h"
#include "platform/processes.h"

namespace orvex {
namespace {

/// Without launchers.
std::vector<Terminal> terminals_among(const std::vector<Pid>& pids, AgentCli agent,
                                      const ProcessSnapshot& snapshot) {
  const std::set<Pid> launchers = find_launchers(agent, pids, snapshot.processes);
  std::vector<Terminal> terminals;
  for (const Pid pid : pids) {
    if (launchers.contains(pid)) continue;
    // Throws for a pid that the snapshot lacks, so the pids must come from this same snapshot.
    const ProcessInfo& process = snapshot.processes.at(pid);
    terminals.push_back({.pid = pid,
                         .started_at_ms = process.started_at_ms,
                         .folder = platform::process_working_folder(pid),
                         .command = process.command});
  }
  return terminals;
}

/// Nothing for a relative path without a base.
std::optional<Path> resolve(const Path& path, const std::optional<Path>& base) {
  if (platform::root_size(path) > 0) return path;
  return base ? std::optional(platform::join_path(*base, path)) : std::nullopt;
}

void read_codex_arguments(Terminal& terminal, const AgentArguments& arguments) {
  // A leading "exec" or "e" moves the other words along by one. For "exec resume abc" `at` is 1,
  // so word 1 is the "resume" and word 2 gives the id "abc". For "resume abc" `at` is 0.
  terminal.exec_mode = arguments.word(0) == "exec" || arguments.word(0) == "e";
  const std::size_t at = terminal.exec_mode ? 1 : 0;
  terminal.resumes = arguments.word(at) == "resume";
  if (terminal.resumes) terminal.named_id = arguments.word(at + 1);
  terminal.without_daemon = arguments.option("--no-daemon").has_value();
  terminal.roams = arguments.option("--worktree", "--all").has_value();
  // Codex records that folder as it was given, links included.
  if (const auto folder = arguments.option("-C", "--cd"))
    terminal.folder = resolve(*folder, terminal.folder);
}

void read_opencode_arguments(Terminal& terminal, const AgentArguments& arguments) {
  // With --fork the session options are not looked at, so named_id and resumes stay as they were.
  if (!arguments.option("--fork")) {
    terminal.named_id = arguments.option("-s", "--session").value_or("");
    // --continue resumes without naming a session, so resumes can be true while named_id is empty.
    terminal.resumes = !terminal.named_id.empty() || arguments.option("-c", "--continue");
  }
  // The first word is either a subcommand or a folder. Without this list "run" would be taken for
  // a folder of that name.
  constexpr std::array<std::string_view, 6> subcommands = {"acp", "attach", "pr",
                                                           "run", "serve",  "web"};
  const bool has_subcommand = std::ranges::count(subcommands, arguments.word(0)) > 0;
  const Path folder =
      arguments.option("--dir").value_or(has_subcommand ? "" : Path(arguments.word(0)));
  // No folder was named, so the working folder of the process stands.
  if (folder.empty()) return;
  // OpenCode moves into that folder, so only the variable still tells where it was started.
  const auto path = resolve(folder, platform::process_env_var(terminal.pid, "PWD"));
  // If a relative path has no PWD to start from, or the folder cannot be resolved, the working
  // folder stays.
  if (auto real = path ? platform::real_folder(*path) : std::nullopt)
    terminal.folder = std::move(real);
}

}  // namespace

std::vector<Terminal> find_codex_terminals(const ProcessSnapshot& snapshot) {
  std::vector<Pid> pids = snapshot.codex_pids(CodexRole::Terminal);
  // Servers listed in mcp_server_pids are left out, and the others are treated like terminals.
  for (const Pid pid : snapshot.codex_pids(CodexRole::McpServer)) {
    if (!snapshot.mcp_server_pids.contains(pid)) pids.push_back(pid);
  }
  std::vector<Terminal> terminals = terminals_among(pids, AgentCli::Codex, snapshot);
  for (Terminal& each : terminals) read_codex_arguments(each, snapshot.arguments.at(each.pid));
  return terminals;
}

std::vector<Terminal> find_opencode_terminals(const ProcessSnapshot& snapshot) {
  // Kept complete while the result is filled, so that each process is checked against all the
  // others, dropped ones included.
  const std::vector<Terminal> all =
      terminals_among(snapshot.pids_running(AgentCli::OpenCode), AgentCli::OpenCode, snapshot);
  std::vector<Terminal> terminals;
  for (const Terminal& each : all) {
    // OpenCode runs language servers through its own binary.
    const bool is_helper = std::ranges::any_of(all, [&](const Terminal& other) {
      // The search also meets the process itself, so this relies on no process counting as its own
      // descendant.
      return descends_from(each.pid, other.pid, snapshot.processes);
    });
    if (is_helper) continue;
    read_opencode_arguments(terminals.emplace_back(each), snapshot.arguments.at(each.pid));
  }
  return terminals;
}

}  // namespace orvex
