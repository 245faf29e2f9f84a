/*
 * Judges a server's activity by its rollouts' write times, whatever their order in the list.
 */
#include "model/mcp_server.h"

#include <algorithm>

namespace orvex {

std::size_t active_rollout_count(const McpServer& server, const Now& now) {
  return std::ranges::count_if(server.rollouts, [&](const RolloutEntry& entry) {
    // Checked before the subtraction, which is unsigned and would wrap for a future time.
    return entry.modified && *entry.modified <= now.unix_ms &&
           now.unix_ms - *entry.modified < MCP_ACTIVE_SECS * 1000;
  });
}

std::optional<std::uint64_t> last_activity_ms(const McpServer& server) {
  std::optional<std::uint64_t> newest;
  // An empty optional compares below any value, so an unreadable time never wins.
  for (const RolloutEntry& entry : server.rollouts) newest = std::max(newest, entry.modified);
  return newest;
}

std::optional<std::uint64_t> idle_secs(const McpServer& server, const Now& now) {
  const auto last = last_activity_ms(server);
  if (!last || *last > now.unix_ms) return std::nullopt;
  return (now.unix_ms - *last) / 1000;
}

}  // namespace orvex
