#include "collector/opencode/database.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "base/hygiene.h"
#include "base/numbers.h"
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
/// column "parent_id", the name falls back to the outer NULL. A session without an id could be
/// joined to nothing.
constexpr std::string_view RECENT_SESSIONS = R"(
WITH recent AS (
  SELECT s.* FROM (SELECT NULL AS parent_id), session s
  WHERE s.id IN (SELECT id FROM session
    WHERE typeof(id) = 'text' AND (parent_id IS NULL OR parent_id = '')
    ORDER BY {updated} DESC LIMIT 20)))";

/// Data that is not JSON reads as none: json_extract would fail the whole query.
constexpr std::string_view DATA = "CASE WHEN json_valid(data) THEN data END";

/// A column read as none unless it holds its kind. Beside the reader's rules, this keeps out an
/// infinity, which the shell's JSON cannot hold and which would fail the whole result.
constexpr std::string_view TEXT = "CASE WHEN typeof({0}) = 'text' THEN {0} END";
constexpr std::string_view TIME = "CASE WHEN typeof({0}) = 'integer' AND {0} >= 0 THEN {0} END";

/// A message's role and four token counts as one array `t`, so that its data is read once. A
/// limit on a subquery keeps SQLite from reading it again at each use of `t`.
constexpr std::string_view ROLE_AND_TOKENS = R"(json_extract({data}, '$.role', '$.tokens.input',
      '$.tokens.output', '$.tokens.cache.read', '$.tokens.cache.write'))";

/// Only a count that one reply could hold is taken, so that no text, fraction or sum past 64 bits
/// costs the query; any other value counts as none.
constexpr std::string_view TOKEN_COUNT =
    "CASE WHEN json_type(t, '$[{0}]') = 'integer' AND json_extract(t, '$[{0}]') BETWEEN 0 AND "
    "{1} THEN json_extract(t, '$[{0}]') ELSE 0 END";

/// A reply's counts are all 0 until it is complete, and stay so when it is interrupted.
constexpr std::string_view SELECT_ACTIVITY = R"(
SELECT
  {id} as id, {title} as title, {time_updated} as time_updated,
  (SELECT CASE WHEN json_extract(d, '$.time') IS NOT NULL
      THEN json_extract(d, '$.time.completed') IS NULL END
    FROM (SELECT {data} AS d FROM message WHERE session_id = s.id
      ORDER BY time_created DESC, id DESC LIMIT 1)) as turn_open,
  (SELECT {input} + {output} + {cache_read} + {cache_write} as size
    FROM (SELECT {role_and_tokens} AS t FROM message WHERE session_id = s.id
      ORDER BY time_created DESC, id DESC LIMIT -1)
    WHERE json_extract(t, '$[0]') = 'assistant' AND size > 0 LIMIT 1) as context_tokens)";

/// Either of these completes the query.
constexpr std::string_view WITHOUT_TOTALS = " FROM recent s;";
constexpr std::string_view WITH_TOTALS = R"(,
  {directory} as directory, {version} as version, {time_created} as time_created,
  {project_name} as project_name,
  COALESCE(m.turn_count, 0) as turn_count,
  COALESCE(m.total_input, 0) as total_input,
  COALESCE(m.total_output, 0) as total_output,
  COALESCE(m.total_cache_read, 0) as total_cache_read,
  COALESCE(m.total_cache_write, 0) as total_cache_write,
  {newest_model} as model,
  {newest_provider} as provider
FROM recent s
LEFT JOIN project p ON s.project_id = p.id
LEFT JOIN (SELECT session_id, COUNT(*) as turn_count,
    SUM({input}) as total_input, SUM({output}) as total_output,
    SUM({cache_read}) as total_cache_read, SUM({cache_write}) as total_cache_write
  FROM (SELECT session_id, {role_and_tokens} AS t FROM message
    WHERE session_id IN (SELECT id FROM recent) LIMIT -1)
  WHERE json_extract(t, '$[0]') = 'assistant' GROUP BY session_id) m ON m.session_id = s.id
ORDER BY {time_updated} DESC;)";

/// A text of the session's newest reply.
constexpr std::string_view NEWEST_REPLY = R"((SELECT
    CASE WHEN json_type(d, '$.{0}') = 'text' THEN json_extract(d, '$.{0}') END
    FROM (SELECT {1} AS d, time_created FROM message WHERE session_id = s.id
      ORDER BY time_created DESC LIMIT -1)
    WHERE json_extract(d, '$.role') = 'assistant' LIMIT 1))";

std::string query_text(RowDetail detail) {
  const std::string role_and_tokens =
      fmt::format(fmt::runtime(ROLE_AND_TOKENS), fmt::arg("data", DATA));
  const auto count = [](int index) {
    return fmt::format(fmt::runtime(TOKEN_COUNT), index, MAX_TOKENS);
  };
  const auto newest = [](std::string_view key) {
    return fmt::format(fmt::runtime(NEWEST_REPLY), key, DATA);
  };
  const auto as_text = [](std::string_view column) {
    return fmt::format(fmt::runtime(TEXT), column);
  };
  const auto as_time = [](std::string_view column) {
    return fmt::format(fmt::runtime(TIME), column);
  };
  return fmt::format(
      fmt::runtime(std::string(RECENT_SESSIONS)
                       .append(SELECT_ACTIVITY)
                       .append(detail == RowDetail::Whole ? WITH_TOTALS : WITHOUT_TOTALS)),
      fmt::arg("data", DATA), fmt::arg("role_and_tokens", role_and_tokens),
      fmt::arg("id", as_text("s.id")), fmt::arg("title", as_text("s.title")),
      fmt::arg("directory", as_text("s.directory")), fmt::arg("version", as_text("s.version")),
      fmt::arg("project_name", as_text("p.name")),
      fmt::arg("time_created", as_time("s.time_created")),
      fmt::arg("time_updated", as_time("s.time_updated")),
      fmt::arg("updated", as_time("time_updated")), fmt::arg("input", count(1)),
      fmt::arg("output", count(2)), fmt::arg("cache_read", count(3)),
      fmt::arg("cache_write", count(4)), fmt::arg("newest_model", newest("modelID")),
      fmt::arg("newest_provider", newest("providerID")));
}

/// The result's rows as an array held by `parser`; absent on failure.
json::Value run_sqlite_query(const Path& db_path, const std::string& query, json::Parser& parser) {
  // A relative path could read as an option or a URI.
  const Path file = platform::root_size(db_path) == 0 ? join_path(".", db_path) : db_path;
  // The user's ~/.sqliterc could print into the result, or change its form. Off the screen's
  // thread, a query may take what a large database needs: the limit is for one that hangs.
  const auto shell = platform::run_child(
      {.program = "sqlite3",
       .arguments = {"-readonly", "-json", "-init", platform::null_device(), file, query},
       .timeout = std::chrono::minutes(1)});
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
          .directory = std::string(row["directory"].text()),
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

Path find_opencode_database(const platform::UserFolders& user_folders) {
  std::vector<Path> folders = {user_folders.data.value_or(".local/share")};
  for (const char* variable : {"LOCALAPPDATA", "APPDATA"}) {
    // A relative one, like a relative XDG folder, would depend on where this program started.
    const Path folder = platform::env_var(variable).value_or("");
    if (platform::root_size(folder) > 0) folders.push_back(folder);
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
  const json::Value sessions = run_sqlite_query(db_path, query_text(detail), parser);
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
