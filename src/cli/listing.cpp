/*
 * Builds the plain-text listing from what the App already holds, without collecting or changing
 * anything. A heading with the counts comes first, then the MCP servers, then each session
 * followed by its last task and its child processes. The line helpers return whole lines with
 * their line break, and ages are measured against the App's clock, which must be set beforehand.
 */
#include "cli/listing.h"

#include <fmt/format.h>

#include "app/summaries.h"
#include "base/text.h"
#include "base/utf8.h"

namespace orvex {
namespace {

std::string_view status_label(SessionStatus status) {
  // Indexed by the enum's value, so the order must match SessionStatus, and a new status needs a
  // label here, or the index runs past the end.
  constexpr std::array<std::string_view, 6> labels = {"◉ Think",   "● Exec", "◌ Wait",
                                                      "? Unknown", "⏳ Rate", "✓ Done"};
  return labels[static_cast<std::size_t>(status)];
}

/// Unlike the screen's form, this one always has its decimal.
std::string format_tokens(std::uint64_t count) {
  // Gives 999 as "999", 1500 as "1.5k" and 2000000 as "2.0M".
  if (count < 1000) return std::to_string(count);
  if (count < 1'000'000) return fmt::format("{:.1f}k", static_cast<double>(count) / 1e3);
  return fmt::format("{:.1f}M", static_cast<double>(count) / 1e6);
}

std::string format_last_activity(const McpServer& server, const Now& now) {
  const auto idle = idle_secs(server, now);
  if (!idle) return "—";
  const std::uint64_t secs = *idle;
  if (secs < 60) return fmt::format("{}s", secs);
  // Whole units, rounded down: 119 seconds show as "1m" and 7199 as "1h". Hours are the largest
  // unit, so two days show as "48h".
  return secs < 3600 ? fmt::format("{}m", secs / 60) : fmt::format("{}h", secs / 3600);
}

std::string server_line(const McpServer& server, const Now& now) {
  return fmt::format("  mcp pid={} parent={} profile={} active={}/{} last={}\n", server.pid,
                     server.parent_cli, pad_right(server.profile.value_or("default"), 16),
                     active_rollout_count(server, now), server.rollouts.size(),
                     format_last_activity(server, now));
}

std::string session_line(const App& app, const AgentSession& session) {
  const std::string project =
      fmt::format("{}({})", session.project_name, take_chars(session.session_id, 7));
  // Padding never cuts, so a long project name pushes the rest of its line to the right. The model
  // loses its "claude-" so that more names fit the ten columns.
  return fmt::format(
      "  {} {} {} {} {} CTX:{:>3.0f}% Tok:{} Mem:{}M {}\n", session.pid, pad_right(project, 20),
      summary_text(app, session), status_label(session.status),
      pad_right(replace_all(session.model, "claude-", ""), 10), session.context_percent,
      format_tokens(total_tokens(session)), session.mem_mb, format_elapsed(session, app.now));
}

std::string child_line(const ChildProcess& child) {
  // Without a port the last field is empty, and the line ends in a blank.
  return fmt::format("       {} {} {}K {}\n", child.pid, short_command(child), child.mem_kb,
                     child.port ? fmt::format(":{}", *child.port) : "");
}

}  // namespace

std::string format_listing(const App& app) {
  std::string text = fmt::format("orvex — {} sessions, {} mcp servers\n\n", app.sessions.size(),
                                 app.mcp_servers.size());
  for (const McpServer& server : app.mcp_servers) text += server_line(server, app.now);
  // The heading brings its own empty line, so without servers no second one is added.
  if (!app.mcp_servers.empty()) text += '\n';
  for (const AgentSession& session : app.sessions) {
    text += session_line(app, session);
    // Only the last task is shown; the check is needed because back() on an empty list is
    // undefined.
    if (!session.tasks.empty()) text += fmt::format("       └─ {}\n", session.tasks.back());
    for (const ChildProcess& child : session.children) text += child_line(child);
  }
  return text;
}

}  // namespace orvex
