/*
 * Holds the last rows read from the database and turns them into sessions at each tick, while a
 * background job does the querying. A tick first takes in a finished answer, then decides whether
 * the rows are needed at all, starts a query if one is due, and builds sessions from what it
 * holds. Each query carries the state of the files from before it ran and the number of its
 * reading, by which its answer is judged on arrival.
 */
#include "collector/opencode/opencode_collector.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/hygiene.h"
#include "collector/opencode/sessions.h"
#include "collector/terminals.h"
#include "platform/path.h"

namespace orvex {
namespace {

/// A commit becomes visible only after its write, and file times are coarse. So a query soon
/// after a write may have missed something that the files' metadata will never show.
constexpr std::uint64_t SETTLING_MS = 1000;

}  // namespace

// The second initializer reads `db_path_`, so that member must stay declared before
// `config_root_`.
OpenCodeCollector::OpenCodeCollector(const platform::UserFolders& folders)
    : db_path_(find_opencode_database(folders)),
      config_root_(
          platform::display_path(platform::parent_path(db_path_).value_or("."), folders.profile)) {}

std::vector<AgentSession> OpenCodeCollector::collect(const ProcessSnapshot& snapshot) {
  take_answer();
  const std::vector<Terminal> terminals = find_opencode_terminals(snapshot);
  const bool readable = check_database();
  if (!readable || terminals.empty() || sqlite_ == SqliteAvailability::Missing) {
    reading_.reset();
  } else if (!reading_) {
    reading_ = Reading{};
    ++readings_;
  }
  // This runs without terminals too, so that the probe can settle whether `sqlite3` is missing and
  // the warning can appear before any session does.
  if (readable) ask(snapshot);
  // The first refresh may be the only one, of a mode that prints and exits.
  if (!std::exchange(has_collected_, true)) wait(snapshot.first_tick_patience);
  // Checked only after the wait, because the answer taken there can drop the reading.
  if (!reading_) return {};
  std::vector<AgentSession> sessions =
      collect_opencode_sessions(reading_->rows, terminals, pairs_, snapshot);
  for (AgentSession& session : sessions) session.config_root = config_root_;
  return sessions;
}

std::optional<std::string> OpenCodeCollector::warning() const {
  if (sqlite_ != SqliteAvailability::Missing) return std::nullopt;
  return fmt::format(
      "orvex: OpenCode database found at {} but the `sqlite3` CLI is not on PATH; OpenCode "
      "sessions will not appear. Install it (e.g. `winget install SQLite.SQLite`) and restart "
      "orvex.",
      sanitize_display_text(db_path_));
}

bool OpenCodeCollector::check_database() const {
  const auto entry = platform::entry_info(db_path_);
  return entry && entry->kind == platform::FileKind::Regular;
}

void OpenCodeCollector::wait(std::chrono::milliseconds patience) {
  query_.wait(patience);
  take_answer();
}

void OpenCodeCollector::ask(const ProcessSnapshot& snapshot) {
  // `Missing` is final for this collector, as no later query is started that could probe again.
  if (query_.running() || sqlite_ == SqliteAvailability::Missing) return;
  const Query query = next_query(snapshot);
  if (!query.probe && !query.detail) return;
  query_.start(
      [query, db_path = db_path_] {
        Answer answer{.query = query};
        // Rows settle the probe at no extra cost. Without them, a separate start of the shell
        // tells a failed query from a missing program.
        if (query.detail) answer.rows = read_opencode_rows(db_path, *query.detail);
        // An answer shows that the shell starts.
        answer.sqlite_missing = query.probe && !answer.rows && !can_start_sqlite();
        return answer;
      },
      Answer{.query = query});
}

OpenCodeCollector::Query OpenCodeCollector::next_query(const ProcessSnapshot& snapshot) const {
  Query query{.probe = sqlite_ == SqliteAvailability::Unprobed, .reading = readings_};
  if (!reading_) return query;
  const Reading& reading = *reading_;
  // Taken before the query starts, so a write during it leaves the stamp unequal to the files and
  // leads to another query.
  const Files files = {platform::file_info(db_path_), platform::file_info(db_path_ + "-wal")};
  // With a write at 10,000 ms, a look at 10,600 finds the files unsettled and one at 11,000 finds
  // them settled. A file that does not exist counts as settled.
  const bool settled = std::ranges::all_of(files, [&](const auto& file) {
    return !file || file->mtime_ms() + SETTLING_MS <= snapshot.now.unix_ms;
  });
  query.stamp = settled ? std::optional(files) : std::nullopt;
  // The costly query waits for a full tick, unless the cheap one has shown a new session.
  const bool wants_totals = snapshot.full_tick || (!reading.complete && !reading.failed);
  // An absent stamp equals no state of the files, so rows read from unsettled files are asked for
  // again.
  if (wants_totals ? reading.whole_of != files : !reading.failed && reading.activity_of != files) {
    query.detail = wants_totals ? RowDetail::Whole : RowDetail::Activity;
  }
  return query;
}

void OpenCodeCollector::take_answer() {
  std::optional<Answer> answer = query_.take();
  if (!answer) return;
  const Query& query = answer->query;
  using enum SqliteAvailability;
  if (query.probe) sqlite_ = answer->sqlite_missing ? Missing : Present;
  if (sqlite_ == Missing) reading_.reset();
  // The probe's result above holds whatever became of the reading, but rows count only for the
  // reading that asked for them.
  if (!query.detail || !reading_ || query.reading != readings_) return;
  Reading& reading = *reading_;
  reading.failed = !answer->rows;
  // The old rows and stamps stay after a failure, so the sessions last known are still shown.
  if (!answer->rows) return;
  if (*query.detail == RowDetail::Whole) {
    reading = {.rows = std::move(*answer->rows),
               .whole_of = query.stamp,
               .activity_of = query.stamp,
               .complete = true};
    return;
  }
  // `whole_of` keeps its older stamp, so a full tick still sees that the totals are out of date.
  reading.activity_of = query.stamp;
  reading.complete = take_activity(reading.rows, *answer->rows);
}

}  // namespace orvex
