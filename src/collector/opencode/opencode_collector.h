#pragma once

#include <array>
#include <chrono>
#include <optional>

#include "base/background.h"
#include "collector/collector.h"
#include "collector/opencode/database.h"
#include "collector/pairing.h"
#include "platform/files.h"

namespace orvex {

/// Reads OpenCode's sessions. It queries only while OpenCode runs and its database changes, one
/// query at a time and off the tick's thread: a tick shows the last answer.
class OpenCodeCollector : public Collector {
 public:
  explicit OpenCodeCollector(const platform::UserFolders& folders);

  std::vector<AgentSession> collect(const ProcessSnapshot& snapshot) override;
  std::optional<std::string> warning() const override;

  /// Blocks until the query that runs has answered, or for at most that long.
  void wait(std::chrono::milliseconds patience);

 private:
  enum class SqliteAvailability : std::uint8_t { Missing, Present, Unprobed };
  /// The database and its write-ahead log, one of which every commit changes.
  using Files = std::array<std::optional<platform::FileInfo>, 2>;

  struct Reading {
    std::vector<OpenCodeRow> rows;
    /// While the files are like this, the rows are current: whole, or at least in their activity.
    std::optional<Files> whole_of;
    std::optional<Files> activity_of;
    /// They hold every session that the last read of activity found.
    bool complete = false;
    /// Nothing more is asked until the next full tick.
    bool failed = false;
  };

  struct Query {
    /// Whether `sqlite3` can start is still to be found out.
    bool probe = false;
    std::optional<RowDetail> detail;
    /// Of the files before the query, where they had settled.
    std::optional<Files> stamp;
    /// The number of the reading that it is for.
    std::uint64_t reading = 0;
  };

  struct Answer {
    Query query;
    bool sqlite_missing = false;
    /// Nothing when the query failed.
    std::optional<std::vector<OpenCodeRow>> rows;
  };

  bool check_database() const;
  /// Starts the query that is due, unless one runs.
  void ask(const ProcessSnapshot& snapshot);
  /// Without a detail when no rows are due.
  Query next_query(const ProcessSnapshot& snapshot) const;
  void take_answer();

  Path db_path_;
  std::string config_root_;
  SqliteAvailability sqlite_ = SqliteAvailability::Unprobed;
  /// Absent while there is nothing to read or nobody to read it for.
  std::optional<Reading> reading_;
  /// Counts the readings begun, so that an answer for an earlier one is dropped.
  std::uint64_t readings_ = 0;
  SingleJob<Answer> query_;
  bool has_collected_ = false;
  SessionPairs pairs_;
};

}  // namespace orvex
