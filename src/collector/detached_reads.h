#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include "base/background.h"
#include "base/channel.h"

namespace orvex {

/// Reads that may block, such as those of a folder on a dead mount, made on other threads, so that
/// one holds up a refresh for a moment and not the screen for good.
template <class Key, class Value>
class DetachedReads {
 public:
  /// How long the first reads of a tick are waited for, all together for this reader: one blocked
  /// read each must not add up.
  static constexpr std::chrono::seconds PATIENCE{1};

  /// The last value read for the key. It is read when first asked for and anew on a full tick,
  /// by `read`, which must own all that it uses.
  template <class Read>
  const Value& get(const Key& key, bool full_tick, Read read) {
    const auto [place, is_new] = entries_.try_emplace(key);
    Entry& entry = place->second;
    if (std::exchange(entry.asked, true)) return entry.value;
    if ((is_new || full_tick) && !std::exchange(entry.reading, true)) {
      run_in_background(entry.reports, std::move(read), entry.value);
      if (!deadline_) deadline_ = std::chrono::steady_clock::now() + PATIENCE;
      entry.reports.wait_until(*deadline_);
    }
    for (Value& report : entry.reports.drain()) {
      entry.value = std::move(report);
      entry.reading = false;
    }
    return entry.value;
  }

  /// Forgets the keys that were not asked for since the last call.
  void end_tick() {
    std::erase_if(entries_, [](const auto& entry) { return !entry.second.asked; });
    for (auto& [key, entry] : entries_) entry.asked = false;
    deadline_.reset();
  }

 private:
  struct Entry {
    Value value{};
    Channel<Value> reports;
    bool reading = false;
    bool asked = false;
  };

  std::map<Key, Entry> entries_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
};

}  // namespace orvex
