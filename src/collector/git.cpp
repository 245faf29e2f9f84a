#include "collector/git.h"

#include <algorithm>

#include "base/background.h"
#include "base/hygiene.h"
#include "base/numbers.h"
#include "base/text.h"
#include "platform/child.h"
#include "platform/environment.h"
#include "platform/path.h"

namespace orvex {
namespace {

/// A folder rests this many times as long as its last run took.
constexpr std::uint64_t REST_FACTOR = 20;
/// Runs at once, so that hundreds of folders do not start hundreds of programs.
constexpr std::size_t MAX_RUNS = 4;
/// Longer than git takes in a usual repository. A run that has gone on longer goes on to its time
/// limit but gives up its place, so that hung folders hold up no other.
constexpr auto QUICK_RUN = std::chrono::seconds(1);

/// A plain `git status` rewrites the index, taking the lock that the agent's own git may need. It
/// also runs what a repository names as its file-system monitor, and obeys the settings of a bare
/// repository that a clone has brought along as a subfolder.
std::vector<std::pair<std::string, std::string>> read_only_environment() {
  std::vector<std::pair<std::string, std::string>> variables = {{"GIT_OPTIONAL_LOCKS", "0"}};
  // Ours go after the settings that the user already passes this way.
  std::uint64_t count =
      parse_integer<unsigned>(platform::env_var("GIT_CONFIG_COUNT").value_or("")).value_or(0);
  const auto set = [&](const char* key, const char* value) {
    variables.emplace_back("GIT_CONFIG_KEY_" + std::to_string(count), key);
    variables.emplace_back("GIT_CONFIG_VALUE_" + std::to_string(count++), value);
  };
  set("core.fsmonitor", "false");
  set("safe.bareRepository", "explicit");
  variables.emplace_back("GIT_CONFIG_COUNT", std::to_string(count));
  return variables;
}

/// From "main...origin/main [different]", "No commits yet on main" or "HEAD (no branch)".
std::string branch_of(std::string_view heading) {
  constexpr std::string_view unborn = "No commits yet on ";
  if (heading.starts_with(unborn)) heading.remove_prefix(unborn.size());
  return clean_name(up_to_white_space(heading.substr(0, heading.find("..."))));
}

}  // namespace

GitCounts count_porcelain_changes(std::string_view porcelain) {
  GitCounts counts;
  while (const auto line = next_line(porcelain)) {
    if (line->starts_with("## ")) counts.branch = branch_of(line->substr(3));
    if (line->size() < 2) continue;
    const std::string_view code = line->substr(0, 2);
    if (contains(code, "?") || contains(code, "A")) {
      ++counts.added;
    } else if (contains(code, "M")) {
      ++counts.modified;
    }
  }
  return counts;
}

std::optional<GitCounts> git_change_counts(const Path& folder) {
  // git finds out itself whether the folder is there: a look at one on a dead mount would hang
  // this thread, where a child has a time limit.
  if (platform::root_size(folder) == 0) return GitCounts{.failed = true};
  const auto git = platform::run_child(
      {.program = "git",
       .arguments = {"-C", folder, "status", "--porcelain", "--branch", "--no-ahead-behind"},
       .env_set = read_only_environment(),
       .timeout = std::chrono::minutes(1)});
  if (!git && !git.error().not_found) return std::nullopt;
  return git && git->success ? count_porcelain_changes(git->out) : GitCounts{.failed = true};
}

void GitWatcher::watch(const std::vector<AgentSession>& sessions, bool renew, const Now& now) {
  take_reports();
  std::erase_if(folders_, [&](const auto& entry) {
    return entry.second.is_due(now) &&
           std::ranges::count(sessions, entry.first, &AgentSession::cwd) == 0;
  });
  {
    const std::lock_guard lock(queue_->mutex);
    for (const AgentSession& session : sessions) {
      const auto [entry, is_new] = folders_.try_emplace(session.cwd);
      if (!is_new && !(renew && entry->second.is_due(now))) continue;
      entry->second.running = true;
      (is_new ? queue_->fresh : queue_->renewed).push_back(session.cwd);
    }
  }
  start_dispatcher();
}

void GitWatcher::wait(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  const auto is_running = [](const auto& entry) { return entry.second.running; };
  while (std::ranges::any_of(folders_, is_running) && reports_.wait_until(deadline)) take_reports();
}

void GitWatcher::fill(std::vector<AgentSession>& sessions) {
  take_reports();
  for (AgentSession& session : sessions) {
    const auto folder = folders_.find(session.cwd);
    if (folder == folders_.end()) continue;
    const std::optional<GitCounts>& counts = folder->second.counts;
    // Where the agent knows a branch, a failure does not mean that there is no repository.
    session.git_uncounted = !counts || (counts->failed && !session.git_branch.empty());
    if (!counts) continue;
    session.git_added = counts->added;
    session.git_modified = counts->modified;
    if (session.git_branch.empty()) session.git_branch = counts->branch;
  }
}

void GitWatcher::start_dispatcher() {
  const std::lock_guard lock(queue_->mutex);
  Queue& queue = *queue_;
  if (queue.dispatching || (queue.fresh.empty() && queue.renewed.empty())) return;
  queue.dispatching =
      start_detached([queue = queue_, reports = reports_] { dispatch(queue, reports); });
  if (queue.dispatching) return;
  // Without a thread the folders get no answer, and may be tried again.
  for (std::deque<Path>* waiting : {&queue.fresh, &queue.renewed}) {
    for (Path& folder : std::exchange(*waiting, {})) reports_.send(Report{std::move(folder)});
  }
}

void GitWatcher::dispatch(const std::shared_ptr<Queue>& queue, const Channel<Report>& reports) {
  std::unique_lock lock(queue->mutex);
  while (!queue->fresh.empty() || !queue->renewed.empty()) {
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(queue->places,
                  [&](const auto& place) { return now - place.second >= QUICK_RUN; });
    if (queue->places.size() >= MAX_RUNS) {
      // Runs are numbered as they start, so the first is the oldest.
      queue->ended.wait_until(lock, queue->places.begin()->second + QUICK_RUN);
      continue;
    }
    std::deque<Path>& waiting = queue->fresh.empty() ? queue->renewed : queue->fresh;
    Path folder = std::move(waiting.front());
    waiting.pop_front();
    const std::uint64_t number = ++queue->last_run;
    queue->places.emplace(number, now);
    if (!start_detached([=] { run(queue, reports, folder, number); })) {
      queue->places.erase(number);
      reports.send(Report{std::move(folder)});
    }
  }
  queue->dispatching = false;
}

void GitWatcher::run(const std::shared_ptr<Queue>& queue, const Channel<Report>& reports,
                     Path folder, std::uint64_t number) {
  Report report{std::move(folder)};
  try {
    const std::uint64_t start_ms = platform::read_clock().steady_ms;
    report.counts = git_change_counts(report.folder);
    const std::uint64_t end_ms = platform::read_clock().steady_ms;
    report.rested_at_ms = end_ms + REST_FACTOR * (end_ms - start_ms);
  } catch (...) {
    report.counts.reset();
  }
  reports.send(std::move(report));
  const std::lock_guard lock(queue->mutex);
  queue->places.erase(number);
  queue->ended.notify_all();
}

void GitWatcher::take_reports() {
  for (Report& report : reports_.drain()) {
    Folder& folder = folders_[report.folder];
    if (report.counts) folder.counts = std::move(report.counts);
    folder.running = false;
    folder.rested_at_ms = report.rested_at_ms;
  }
}

}  // namespace orvex
