#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/types.h"
#include "platform/environment.h"

// OpenCode's database, read through the `sqlite3` shell. Each query covers the 20 sessions that
// were updated last, subagents apart. Times are Unix milliseconds.
namespace orvex {

struct OpenCodeRow {
  std::string id;
  std::string title;
  /// Raw.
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
  /// The newest message is a prompt, or a reply that is not complete. This and the next are absent
  /// where the messages do not tell.
  std::optional<bool> turn_open;
  std::optional<std::uint64_t> context_tokens;
};

/// The first of the usual places that has a database, or else the most usual one.
Path find_opencode_database(const platform::UserFolders& user_folders);

bool can_start_sqlite();

/// `Activity` is cheap, reading a few messages of each session; `Whole` reads them all.
enum class RowDetail : std::uint8_t { Activity, Whole };

/// Nothing when the query fails.
std::optional<std::vector<OpenCodeRow>> read_opencode_rows(const Path& db_path, RowDetail detail);

/// Brings whole rows up to date with the fields of an `Activity` read. False at a session that they
/// lack.
bool take_activity(std::vector<OpenCodeRow>& rows, const std::vector<OpenCodeRow>& activity);

}  // namespace orvex
