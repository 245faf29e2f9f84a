#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/channel.h"
#include "model/session.h"

namespace orvex {

struct GitCounts {
  /// Added or untracked.
  std::uint32_t added = 0;
  std::uint32_t modified = 0;
  std::string branch;
  /// Git is missing, refused the folder or found no work tree there.
  bool failed = false;
};

GitCounts count_porcelain_changes(std::string_view porcelain);

/// Zeros outside a work tree or without git; nothing when git gave no answer. The repository is
/// left untouched.
std::optional<GitCounts> git_change_counts(const Path& folder);

/// Asks git about the sessions' folders, a few at a time on threads of their own.
class GitWatcher {
 public:
  /// Starts git for the folders that are new, and with `renew` for all that have rested.
  void watch(const std::vector<AgentSession>& sessions, bool renew, const Now& now);
  /// Blocks until every git has answered, or for at most that long.
  void wait(std::chrono::milliseconds patience);
  /// Gives the sessions the last counts that have come, and a branch to those that know none.
  void fill(std::vector<AgentSession>& sessions);

 private:
  struct Report {
    Path folder;
    std::optional<GitCounts> counts;
    /// On the steady clock.
    std::uint64_t rested_at_ms = 0;
  };

  struct Folder {
    std::optional<GitCounts> counts;
    bool running = false;
    std::uint64_t rested_at_ms = 0;

    bool is_due(const Now& now) const { return !running && now.steady_ms >= rested_at_ms; }
  };

  /// The folders that wait for a run, shared with the threads that run them.
  struct Queue {
    std::mutex mutex;
    /// A run that ends, so that a place may be free.
    std::condition_variable ended;
    /// New folders go before the renewals.
    std::deque<Path> fresh;
    std::deque<Path> renewed;
    /// When each run that holds a place began, on the steady clock, by the run's number.
    std::map<std::uint64_t, std::chrono::steady_clock::time_point> places;
    std::uint64_t last_run = 0;
    bool dispatching = false;
  };

  void start_dispatcher();
  static void dispatch(const std::shared_ptr<Queue>& queue, const Channel<Report>& reports);
  static void run(const std::shared_ptr<Queue>& queue, const Channel<Report>& reports, Path folder,
                  std::uint64_t number);
  void take_reports();

  std::map<Path, Folder> folders_;
  Channel<Report> reports_;
  std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
};

}  // namespace orvex
