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

OpenCodeCollector::OpenCodeCollector(const platform::UserFolders& folders)
    : db_path_(find_opencode_database(folders)),
      config_root_(
          platform::display_path(platform::parent_path(db_path_).value_or("."), folders.profile)) {}

std::vector<AgentSession> OpenCodeCollector::collect(const ProcessSnapshot& snapshot) {
  const std::vector<Terminal> terminals = find_opencode_terminals(snapshot);
  if (!check_database() || !ensure_sqlite() || terminals.empty()) {
    reading_.reset();
    return {};
  }
  const Reading& reading = refresh_rows(snapshot);
  std::vector<AgentSession> sessions =
      collect_opencode_sessions(reading.rows, terminals, pairs_, snapshot);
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

bool OpenCodeCollector::ensure_sqlite() {
  using enum SqliteAvailability;
  if (sqlite_ == Unprobed) sqlite_ = can_start_sqlite() ? Present : Missing;
  return sqlite_ == Present;
}

const OpenCodeCollector::Reading& OpenCodeCollector::refresh_rows(const ProcessSnapshot& snapshot) {
  const bool is_first = !reading_;
  if (is_first) reading_ = Reading{};
  Reading& reading = *reading_;
  const Files files = {platform::file_info(db_path_), platform::file_info(db_path_ + "-wal")};
  const bool settled = std::ranges::all_of(files, [&](const auto& file) {
    return !file || file->mtime_ms() + SETTLING_MS <= snapshot.now.unix_ms;
  });
  const std::optional<Files> stamp = settled ? std::optional(files) : std::nullopt;
  const bool wants_totals = is_first || snapshot.full_tick;
  if (wants_totals ? reading.whole_of == files : reading.failed || reading.activity_of == files) {
    return reading;
  }

  // The costly query waits for a full tick, unless the cheap one shows a new session.
  if (!wants_totals) {
    const auto activity = read_opencode_rows(db_path_, RowDetail::Activity);
    reading.failed = !activity;
    if (!activity) return reading;
    reading.activity_of = stamp;
    if (take_activity(reading.rows, *activity)) return reading;
  }
  auto rows = read_opencode_rows(db_path_, RowDetail::Whole);
  reading.failed = !rows;
  if (rows) reading = {std::move(*rows), stamp, stamp};
  return reading;
}

}  // namespace orvex
