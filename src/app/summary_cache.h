#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/types.h"

namespace orvex {

/// The sessions' titles, kept across runs in summaries.json, oldest first there. Failures to read
/// or save are silent.
class SummaryCache {
 public:
  /// Titles that the file keeps, the newest. Every save reads and writes them all.
  static constexpr std::size_t MAX_TITLES = 2000;

  /// By session id.
  std::map<std::string, std::string> titles;

  /// Saves nothing.
  SummaryCache() = default;
  SummaryCache(SummaryCache&&) = default;
  SummaryCache& operator=(SummaryCache&&) = default;
  /// Waits a moment for the saves under way.
  ~SummaryCache();

  /// Reads the file, skipping what is not a title, and purges it off this thread.
  static SummaryCache load(const Path& folder);
  /// Sets the title and saves it off this thread, where what another instance has saved meanwhile
  /// is taken in. Of the others, memory keeps as many of the newest as the file does, and those of
  /// the sessions `shown`.
  void store(const std::string& session_id, std::string title,
             const std::set<std::string>& shown = {});
  /// Blocks until the saves under way have ended, or for at most that long.
  void wait_for_saves(std::chrono::milliseconds patience) const;

 private:
  using Entries = std::vector<std::pair<std::string, std::string>>;
  struct Saver;

  /// Hands the titles to the thread that saves, which also purges the file.
  void save(Entries fresh);
  static void serve(const std::shared_ptr<Saver>& saver);
  /// Forgets the oldest titles beyond those that the file keeps, but not those of `shown`.
  void trim(const std::set<std::string>& shown);

  /// The ids of `titles` that were loaded or stored, oldest first.
  std::vector<std::string> ages_;
  std::shared_ptr<Saver> saver_;
};

}  // namespace orvex
