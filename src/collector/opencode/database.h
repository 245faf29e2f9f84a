#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/types.h"

// OpenCode's database, read through the `sqlite3` shell. Each query covers the 20 sessions that
// were updated last, subagents apart. Times are Unix milliseconds.
namespace orvex {

struct OpenCodeRow {
  std::string id;
  std::string title;
  std::string directory;
  std::string version;
  std::string project_name;
  std::string model;
  std::string provider;
  std::uint64_t time_created = 0;
  std::uint64_t time_updated = 0;
  std::uint32_t turn_count = 0;
  std::uint64_t total_input = 0;
  std::uint64_t total_output = 0;
  std::uint64_t total_cache_read = 0;
  std::uint64_t total_cache_write = 0;
};

/// Where a session stands, from its newest messages. What they do not tell is absent.
struct OpenCodeActivity {
  std::string title;
  std::uint64_t time_updated = 0;
  /// The newest message is a prompt, or a reply that is not complete.
  std::optional<bool> turn_open;
  std::optional<std::uint64_t> context_tokens;
};

/// By session id.
using OpenCodeActivities = std::map<std::string, OpenCodeActivity>;

/// The first of the usual places that has a database, or else the most usual one.
Path find_opencode_database(const std::optional<Path>& profile);

bool can_start_sqlite();

/// Most recently updated first; nothing when the query fails. Costly: it reads all their
/// messages.
std::optional<std::vector<OpenCodeRow>> read_opencode_rows(const Path& db_path);

/// Nothing when the query fails. Cheap: it reads a few messages of each session.
std::optional<OpenCodeActivities> read_opencode_activities(const Path& db_path);

}  // namespace orvex
