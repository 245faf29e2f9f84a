#pragma once

#include <map>
#include <string>

#include "base/types.h"

namespace orvex {

/// The sessions' titles, kept across runs in summaries.json. Failures to read or save are silent.
struct SummaryCache {
  /// By session id.
  std::map<std::string, std::string> titles;

  /// Reads the file and purges it.
  static SummaryCache load(const Path& folder);
  /// Takes in what another instance has saved meanwhile.
  void save(const Path& folder);
  /// Drops the titles that deserve another try, and says whether there were any.
  bool purge_stale();
};

}  // namespace orvex
