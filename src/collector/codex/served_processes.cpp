/*
 * Sorts the processes below app-servers by session, going by what the last update knew, then the
 * environment, then the parent.
 */
#include "collector/codex/served_processes.h"

#include "platform/processes.h"

namespace orvex {

void ServedProcesses::update(const ProcessSnapshot& snapshot) {
  std::map<Pid, Known> walked;
  by_session_.clear();
  for (const Pid server : find_codex_app_server_pids(snapshot)) {
    for (const Pid pid : descendants(server, snapshot.children)) {
      const ProcessInfo& process = snapshot.processes.at(pid);
      // A process may take its session from its parent in walked, so the parent has to be entered
      // before it.
      std::string session_id = session_of(process, walked);
      by_session_.emplace(session_id, pid);
      walked[pid] = {process.started_at_ms, process.command, std::move(session_id)};
    }
  }
  // Processes that this walk did not meet are forgotten here.
  known_ = std::move(walked);
}

std::vector<Pid> ServedProcesses::of_session(const std::string& session_id) const {
  std::vector<Pid> pids;
  for (auto [entry, end] = by_session_.equal_range(session_id); entry != end; ++entry) {
    pids.push_back(entry->second);
  }
  return pids;
}

std::string ServedProcesses::session_of(const ProcessInfo& process,
                                        const std::map<Pid, Known>& walked) const {
  if (const auto entry = known_.find(process.pid); entry != known_.end()) {
    const Known& known = entry->second;
    // One that was met between its fork and its exec still had the server's environment.
    const bool settled = !known.session_id.empty() || known.command == process.command;
    // The start time tells a known process from a new one that was given the same pid. An empty id
    // is trusted only while the command is unchanged; otherwise the environment is read again.
    if (known.started_at_ms == process.started_at_ms && settled) return known.session_id;
  }
  if (const auto id = platform::process_env_var(process.pid, "CODEX_THREAD_ID")) return *id;
  // A program may clear its environment, or overwrite it with a title.
  const auto parent = walked.find(process.ppid);
  return parent == walked.end() ? "" : parent->second.session_id;
}

}  // namespace orvex
