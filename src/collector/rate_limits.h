#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "base/types.h"
#include "model/rate_limit.h"
#include "platform/environment.h"

// The files that carry quotas: the one that the status-line hook writes for Claude Code, and the
// cache that keeps Codex's quota known while no rollout tells it. Both have the same form.
namespace orvex {

inline constexpr std::uint64_t FIVE_HOUR_MINUTES = 300;

/// Nothing when the file is unreadable, malformed in any field, or has neither window.
std::optional<RateLimitInfo> read_rate_limit_file(const Path& path,
                                                  std::string_view default_source);

/// The records in the profile's ".claude", in `CLAUDE_CONFIG_DIR` and in the further folders, in
/// this order, each folder once.
std::vector<RateLimitInfo> read_claude_rate_limits(const std::optional<Path>& profile,
                                                   const std::vector<Path>& further_folders);

std::optional<Path> codex_rate_limit_cache_path(const platform::UserFolders& folders);

/// Saves the record unless the file says the same already. A failure leaves the old file.
void write_codex_rate_limit_cache(const Path& path, const RateLimitInfo& record);

}  // namespace orvex
