#pragma once

#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "base/types.h"

namespace orvex {

struct GitCounts {
  /// Added or untracked.
  std::uint32_t added = 0;
  std::uint32_t modified = 0;

  bool operator==(const GitCounts&) const = default;
};

GitCounts count_porcelain_changes(std::string_view porcelain);

/// Zeros outside a work tree or without git. The repository is left untouched.
GitCounts git_change_counts(const Path& folder);

/// Adds those of the folders that `cache` lacks, asking about several at once.
void fill_git_cache(std::map<Path, GitCounts>& cache, const std::vector<Path>& folders);

}  // namespace orvex
