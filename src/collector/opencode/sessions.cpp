#include "collector/opencode/sessions.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/processes.h"

namespace orvex {
namespace {

constexpr std::uint64_t RECENT_UPDATE_MS = 30'000;
constexpr double WORKING_CPU_PERCENT = 1.0;

/// The sessions of one folder, and as many processes.
struct FolderGroup {
  std::vector<const OpenCodeRow*> rows;
  std::vector<const ProcessInfo*> processes;
};

std::string opencode_path_key(std::string_view path) {
  std::string key = ascii_lower(replace_all(to_valid_utf8(path), "/", "\\"));
  key.erase(key.find_last_not_of('\\') + 1);
  return key;
}

/// Removes a process that works in the directory, or else one that names it. Null when none does.
const ProcessInfo* take_process(std::vector<OpenCodeProcess>& free, const std::string& directory) {
  if (directory.size() <= 1) return nullptr;
  const std::string key = opencode_path_key(directory);
  auto found = std::ranges::find_if(free, [&](const OpenCodeProcess& process) {
    return !process.working_folder.empty() && opencode_path_key(process.working_folder) == key;
  });
  if (found == free.end()) {
    found = std::ranges::find_if(free, [&](const OpenCodeProcess& process) {
      return contains(process.info->command, directory);
    });
  }
  if (found == free.end()) return nullptr;
  const ProcessInfo* taken = found->info;
  free.erase(found);
  return taken;
}

bool is_mid_turn(const OpenCodeRow& row, const OpenCodeActivity& activity,
                 const ProcessInfo& process, const Now& now) {
  const auto updated_around = [&](std::uint64_t time) {
    return saturating_sub(time, row.time_updated) < RECENT_UPDATE_MS;
  };
  if (!activity.turn_open) {
    return updated_around(now.unix_ms) || process.cpu_percent > WORKING_CPU_PERCENT;
  }
  // A turn stays open for good when an earlier process was killed in it.
  return *activity.turn_open && updated_around(process.started_at_ms);
}

std::string model_text(const OpenCodeRow& row) {
  if (row.model.empty()) return "-";
  return row.provider.empty() ? row.model : row.provider + '/' + row.model;
}

AgentSession build_session(const OpenCodeRow& row, const OpenCodeActivity& activity,
                           const ProcessInfo& process, const ProcessSnapshot& snapshot) {
  const std::vector<Pid> below = descendants(process.pid, snapshot.children);
  const bool thinking =
      is_mid_turn(row, activity, process, snapshot.now) || has_busy_descendant(below, snapshot);
  const std::string model = model_text(row);
  const std::uint64_t window = contains(model, "[1m]") ? 1'000'000 : 200'000;
  const std::uint64_t context =
      activity.context_tokens.value_or(saturating_add(row.total_input, row.total_output));
  return {
      .session_id = row.id,
      .cwd = row.directory,
      .project_name = row.project_name.empty() ? project_name_of(row.directory) : row.project_name,
      .model = model,
      .tasks = {std::string(thinking ? THINKING_TASK : WAITING_TASK)},
      .version = row.version,
      .children = child_processes(below, snapshot),
      .first_prompt = row.title,
      .agent_cli = AgentCli::OpenCode,
      .started_at_ms = row.time_created,
      .context_percent = percent_of(context, window),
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

std::vector<Pid> find_opencode_pids(const ProcessSnapshot& snapshot) {
  std::vector<Pid> pids = snapshot.pids_running(AgentCli::OpenCode);
  const std::set<Pid> launchers = find_launchers(AgentCli::OpenCode, pids, snapshot.processes);
  std::erase_if(pids, [&](Pid pid) { return launchers.contains(pid); });
  return pids;
}

}  // namespace

std::vector<OpenCodeProcess> find_opencode_processes(const ProcessSnapshot& snapshot) {
  std::vector<OpenCodeProcess> processes;
  for (const Pid pid : find_opencode_pids(snapshot)) {
    processes.push_back({snapshot.find(pid), platform::process_working_folder(pid).value_or("")});
  }
  return processes;
}

std::vector<AgentSession> collect_opencode_sessions(const std::vector<OpenCodeRow>& rows,
                                                    const OpenCodeActivities& activities,
                                                    std::vector<OpenCodeProcess> processes,
                                                    const ProcessSnapshot& snapshot) {
  const auto activity_of = [&](const OpenCodeRow& row) {
    const auto found = activities.find(row.id);
    return found == activities.end() ? OpenCodeActivity() : found->second;
  };
  std::map<std::string, FolderGroup> groups;
  for (const OpenCodeRow& row : rows) {
    if (activity_of(row).is_subagent) continue;
    if (const ProcessInfo* process = take_process(processes, row.directory)) {
      groups[row.directory].rows.push_back(&row);
      groups[row.directory].processes.push_back(process);
    }
  }

  std::vector<AgentSession> sessions;
  for (auto& [directory, group] : groups) {
    // The database names no process. The order of starting is the best guess, and unlike the
    // order of the rows it does not change with every message.
    std::ranges::stable_sort(group.rows, {}, &OpenCodeRow::time_created);
    std::ranges::stable_sort(group.processes, {}, &ProcessInfo::started_at_ms);
    for (std::size_t i = 0; i < group.rows.size(); ++i) {
      const OpenCodeRow& row = *group.rows[i];
      sessions.push_back(build_session(row, activity_of(row), *group.processes[i], snapshot));
    }
  }
  return sessions;
}

}  // namespace orvex
