/*
 * Performs one refresh: collects sessions, ports and servers, samples the host, and rereads the
 * quota records now and then. take_sessions() then works in a fixed order, because the marks for
 * exhausted quotas change the statuses that the aggregates count and the filter searches. The last
 * host sample and token totals are carried over between refreshes, since both rates come from
 * differences.
 */
#include <algorithm>
#include <utility>

#include "app/app.h"
#include "base/numbers.h"
#include "platform/path.h"

namespace orvex {
namespace {

/// The quota records are kept for this many refreshes before they are read again.
constexpr unsigned RATE_LIMIT_KEPT_TICKS = 5;
constexpr double EXHAUSTED_PERCENT = 90.0;

std::optional<HostStats> host_stats(const platform::HostSample& sample,
                                    const platform::HostSample& before) {
  if (sample.mem_total_kb == 0) return std::nullopt;
  // The counters only grow, so the load is the share of their growth: busy from 300 to 350 and
  // total from 1000 to 1200 gives 50 of 200, or 25 percent. A counter that went back counts as no
  // growth.
  const double cpu_pct = percent_of(saturating_sub(sample.cpu_busy, before.cpu_busy),
                                    saturating_sub(sample.cpu_total, before.cpu_total));
  const std::uint64_t used_kb = saturating_sub(sample.mem_total_kb, sample.mem_available_kb);
  return HostStats{.cpu_pct = std::min(cpu_pct, 100.0),
                   .mem_pct = percent_of(used_kb, sample.mem_total_kb),
                   .load1 = sample.load1};
}

/// A session adds to the rate from its second sighting on, so that its past is no spike.
void sample_token_rate(App& app) {
  std::uint64_t added = 0;
  TokensById totals = tokens_by_id(app.sessions, fresh_tokens);
  for (const auto& [id, total] : totals) {
    if (const auto last = app.last_token_totals.find(id); last != app.last_token_totals.end()) {
      // If one session goes from 500 to 620 and another appears with 9000, 120 is added. A total
      // that shrank adds 0.
      added = saturating_add(added, saturating_sub(total, last->second));
    }
  }
  // The totals are replaced, not merged, so a session that is absent for one refresh counts as new
  // when it returns.
  app.last_token_totals = std::move(totals);
  app.token_rate_history.push(static_cast<double>(added));
}

bool is_exhausted(const RateLimitInfo& record, const Now& now) {
  const auto window = [&](std::optional<double> percent, std::optional<std::uint64_t> resets_at) {
    // An absent percentage compares as less than any number, so an unknown window is never
    // exhausted. Exactly 90 is not enough either.
    return percent > EXHAUSTED_PERCENT && !has_reset(resets_at, now);
  };
  return window(record.five_hour_pct, record.five_hour_resets_at) ||
         window(record.seven_day_pct, record.seven_day_resets_at);
}

/// Each configuration folder may be signed in to another account.
bool applies_to(const RateLimitInfo& record, const AgentSession& session) {
  if (record.source != agent_name(session.agent_cli)) return false;
  // A record that names no folder applies to all sessions of its agent.
  return record.config_root.empty() || platform::path_components(record.config_root) ==
                                           platform::path_components(session.config_root);
}

void mark_rate_limited(App& app) {
  for (const RateLimitInfo& record : app.rate_limits) {
    if (!is_exhausted(record, app.now)) continue;
    for (AgentSession& session : app.sessions) {
      // Only a waiting session is marked; one in any other state keeps its status.
      if (session.status == SessionStatus::Waiting && applies_to(record, session)) {
        session.status = SessionStatus::RateLimited;
      }
    }
  }
}

}  // namespace

void App::refresh() {
  collector_set.suppress_mcp = hide_mcp_sessions;
  std::vector<AgentSession> collected = collector_set.tick(now);
  orphan_ports = collector_set.orphan_ports;
  mcp_servers = collector_set.mcp_servers;

  const platform::HostSample sample = platform::read_host_sample();
  // The first refresh has no earlier sample and compares this one with itself, so both differences
  // are 0.
  host = host_stats(sample, last_host_sample.value_or(sample));
  last_host_sample = sample;

  // After a read, the counter goes from 1 to 5 without another, and the sixth refresh reads again.
  // While there are no records, every refresh tries.
  if (rate_limits.empty() || ++rate_limit_ticks > RATE_LIMIT_KEPT_TICKS) {
    rate_limit_ticks = 0;
    rate_limits = collector_set.read_rate_limits();
  }
  take_sessions(std::move(collected));
}

void App::take_sessions(std::vector<AgentSession> collected) {
  // The new list is in place before the call starts, and the old one lives as the argument until
  // it returns.
  follow_selection(std::exchange(sessions, std::move(collected)));
  mark_rate_limited(*this);
  update_aggregates();
  sample_token_rate(*this);
  keep_selection_visible();
}

void App::update_aggregates() {
  total_mem_mb = 0;
  active_count = 0;
  double context_sum = 0.0;
  double context_count = 0.0;
  for (const AgentSession& session : sessions) {
    total_mem_mb = saturating_add(total_mem_mb, session.mem_mb);
    if (is_active(session.status)) ++active_count;
    // Sessions at 0 are left out of the average: 40, 0 and 60 give 50, not 33.
    if (session.context_percent > 0) {
      context_sum += session.context_percent;
      ++context_count;
    }
  }
  avg_context_pct = context_count > 0 ? context_sum / context_count : 0.0;
}

}  // namespace orvex
