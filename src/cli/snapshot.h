#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app.h"

// The document that `--json` prints. It refers into the `App`, which must outlive it.
namespace orvex {

struct AggregateStats {
  std::uint64_t mem_mb = 0;
  double avg_ctx_pct = 0.0;
  std::uint64_t active_count = 0;
};

struct SessionSnapshot {
  const AgentSession& session;
  std::uint64_t elapsed_secs = 0;
  std::string summary;
};

struct McpServerSnapshot {
  const McpServer& server;
  std::uint64_t active_count = 0;
};

struct Snapshot {
  std::uint64_t generated_at_ms = 0;
  std::optional<HostStats> host;
  AggregateStats aggregate;
  double token_rate = 0.0;
  std::uint64_t interval_ms = 0;
  std::vector<SessionSnapshot> sessions;
  std::span<const RateLimitInfo> rate_limits;
  std::span<const OrphanPort> orphan_ports;
  std::vector<McpServerSnapshot> mcp_servers;

  static Snapshot build(const App& app, std::uint64_t interval_ms);
};

/// Pretty-printed, without a final line feed. Scripts rely on the keys and their order.
std::string to_json(const Snapshot& snapshot);

}  // namespace orvex
