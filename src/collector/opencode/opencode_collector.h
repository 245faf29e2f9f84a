#pragma once

#include <array>
#include <optional>

#include "collector/collector.h"
#include "collector/opencode/database.h"
#include "collector/pairing.h"
#include "platform/files.h"

namespace orvex {

/// Reads OpenCode's sessions. It queries only while OpenCode runs and its database changes.
class OpenCodeCollector : public Collector {
 public:
  explicit OpenCodeCollector(const platform::UserFolders& folders);

  std::vector<AgentSession> collect(const ProcessSnapshot& snapshot) override;
  std::optional<std::string> warning() const override;

 private:
  enum class SqliteAvailability : std::uint8_t { Missing, Present, Unprobed };
  /// The database and its write-ahead log, one of which every commit changes.
  using Files = std::array<std::optional<platform::FileInfo>, 2>;

  struct Reading {
    std::vector<OpenCodeRow> rows;
    /// While the files are like this, the rows are current: whole, or at least in their activity.
    std::optional<Files> whole_of;
    std::optional<Files> activity_of;
    /// Nothing more is asked until the next full tick.
    bool failed = false;
  };

  bool check_database() const;
  bool ensure_sqlite();
  const Reading& refresh_rows(const ProcessSnapshot& snapshot);

  Path db_path_;
  std::string config_root_;
  SqliteAvailability sqlite_ = SqliteAvailability::Unprobed;
  /// Absent while there is nothing to read or nobody to read it for.
  std::optional<Reading> reading_;
  SessionPairs pairs_;
};

}  // namespace orvex
