#include "collector/opencode/database.h"

#include <algorithm>

#include "base/hygiene.h"
#include "base/text.h"
#include "base/utf8.h"
#include "io/json.h"
#include "platform/child.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/path.h"

namespace orvex {
namespace {

using platform::join_path;

/// Chosen first, so that older sessions' messages are never read. In a database without the
/// column "parent_id", the name falls back to the outer NULL.
constexpr std::string_view RECENT_SESSIONS = R"(
WITH recent AS (
  SELECT s.* FROM (SELECT NULL AS parent_id), session s
  WHERE s.id IN (SELECT id FROM session WHERE parent_id IS NULL OR parent_id = ''
    ORDER BY time_updated DESC LIMIT 20)))";

/// A reply's counts are all 0 until it is complete, and stay so when it is interrupted.
constexpr std::string_view SELECT_ACTIVITY = R"(
SELECT
  s.id, s.title, s.time_updated,
  (SELECT CASE WHEN json_extract(data, '$.time') IS NOT NULL
      THEN json_extract(data, '$.time.completed') IS NULL END
    FROM message WHERE session_id = s.id
    ORDER BY time_created DESC, id DESC LIMIT 1) as turn_open,
  (SELECT COALESCE(json_extract(data, '$.tokens.input'), 0)
      + COALESCE(json_extract(data, '$.tokens.output'), 0)
      + COALESCE(json_extract(data, '$.tokens.cache.read'), 0)
      + COALESCE(json_extract(data, '$.tokens.cache.write'), 0) as size
    FROM message WHERE session_id = s.id
    AND json_extract(data, '$.role') = 'assistant' AND size > 0
    ORDER BY time_created DESC, id DESC LIMIT 1) as context_tokens)";

/// Either of these completes the query.
constexpr std::string_view WITHOUT_TOTALS = " FROM recent s;";
constexpr std::string_view WITH_TOTALS = R"(,
  s.directory, s.version, s.time_created,
  COALESCE(p.name, '') as project_name,
  COUNT(m.id) as turn_count,
  COALESCE(SUM(json_extract(m.data, '$.tokens.input')), 0) as total_input,
  COALESCE(SUM(json_extract(m.data, '$.tokens.output')), 0) as total_output,
  COALESCE(SUM(json_extract(m.data, '$.tokens.cache.read')), 0) as total_cache_read,
  COALESCE(SUM(json_extract(m.data, '$.tokens.cache.write')), 0) as total_cache_write,
  (SELECT json_extract(data, '$.modelID') FROM message WHERE session_id = s.id
    AND json_extract(data, '$.role') = 'assistant' ORDER BY time_created DESC LIMIT 1) as model,
  (SELECT json_extract(data, '$.providerID') FROM message WHERE session_id = s.id
    AND json_extract(data, '$.role') = 'assistant' ORDER BY time_created DESC LIMIT 1) as provider
FROM recent s
LEFT JOIN project p ON s.project_id = p.id
LEFT JOIN message m ON m.session_id = s.id
  AND json_extract(m.data, '$.role') = 'assistant'
GROUP BY s.id
ORDER BY s.time_updated DESC;)";

/// The result's rows as an array held by `parser`; absent on failure.
json::Value run_sqlite_query(const Path& db_path, std::string_view ending, json::Parser& parser) {
  // A relative path could read as an option or a URI.
  const Path file = platform::root_size(db_path) == 0 ? join_path(".", db_path) : db_path;
  // The user's ~/.sqliterc could print into the result, or change its form.
  const auto shell = platform::run_child(
      {.program = "sqlite3",
       .arguments = {"-readonly", "-json", "-init", platform::null_device(), file,
                     std::string(RECENT_SESSIONS).append(SELECT_ACTIVITY).append(ending)}});
  if (!shell || !shell->success) return {};
  const json::Value rows =
      parser.parse(trim(shell->out).empty() ? "[]" : to_valid_utf8(shell->out));
  return rows.is_array() ? rows : json::Value();
}

OpenCodeRow parse_row(json::Value row) {
  const auto text = [&](std::string_view key, std::size_t max_bytes) {
    return std::string(take_bytes(sanitize_display_text(row[key].text()), max_bytes));
  };
  const auto count = [&](std::string_view key) { return row[key].u64().value_or(0); };
  const auto turn_open = row["turn_open"].u64();
  return {.id = clean_name(row["id"].text()),
          .title = std::string(take_bytes(clean_text(row["title"].text()), 512)),
          .directory = text("directory", 4096),
          .version = text("version", 64),
          .project_name = clean_name(row["project_name"].text()),
          .model = clean_name(row["model"].text()),
          .provider = clean_name(row["provider"].text()),
          .time_created = count("time_created"),
          .time_updated = count("time_updated"),
          .turn_count = static_cast<std::uint32_t>(count("turn_count")),
          .total_input = count("total_input"),
          .total_output = count("total_output"),
          .total_cache_read = count("total_cache_read"),
          .total_cache_write = count("total_cache_write"),
          .turn_open = turn_open ? std::optional(*turn_open != 0) : std::nullopt,
          .context_tokens = row["context_tokens"].u64()};
}

}  // namespace

Path find_opencode_database(const std::optional<Path>& profile) {
  std::vector<Path> folders = {
      platform::env_var("XDG_DATA_HOME").value_or(join_path(profile.value_or(""), ".local/share"))};
  for (const char* variable : {"LOCALAPPDATA", "APPDATA"}) {
    const Path folder = platform::env_var(variable).value_or("");
    if (!folder.empty()) folders.push_back(folder);
  }
  const auto database = [](const Path& folder) {
    return join_path(folder, "opencode", "opencode.db");
  };
  for (const Path& folder : folders) {
    if (platform::file_info(database(folder))) return database(folder);
  }
  return database(folders.front());
}

bool can_start_sqlite() {
  const auto shell = platform::run_child({.program = "sqlite3", .arguments = {"--version"}});
  return shell || shell.error().timed_out || shell.error().overflowed;
}

std::optional<std::vector<OpenCodeRow>> read_opencode_rows(const Path& db_path, RowDetail detail) {
  json::Parser parser;
  const json::Value sessions =
      run_sqlite_query(db_path, detail == RowDetail::Whole ? WITH_TOTALS : WITHOUT_TOTALS, parser);
  if (!sessions.exists()) return std::nullopt;
  std::vector<OpenCodeRow> rows;
  for (const json::Value session : sessions.items()) rows.push_back(parse_row(session));
  return rows;
}

bool take_activity(std::vector<OpenCodeRow>& rows, const std::vector<OpenCodeRow>& activity) {
  for (const OpenCodeRow& fresh : activity) {
    const auto row = std::ranges::find(rows, fresh.id, &OpenCodeRow::id);
    if (row == rows.end()) return false;
    row->title = fresh.title;
    row->time_updated = fresh.time_updated;
    row->turn_open = fresh.turn_open;
    row->context_tokens = fresh.context_tokens;
  }
  return true;
}

}  // namespace orvex
