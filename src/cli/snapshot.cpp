/*
 * Takes a snapshot of the App and writes it as JSON. Snapshot::build works out the values that
 * need the App, and to_json then needs the snapshot alone. For writing, write_list puts a list in
 * brackets and calls write for each item, which puts a record in braces and leaves its members to
 * the write_fields overload for its type. The order of the calls there is the order of the keys in
 * the output.
 */
#include "cli/snapshot.h"

#include <algorithm>

#include "app/summaries.h"
#include "base/hygiene.h"
#include "io/json_writer.h"

namespace orvex {
namespace {

using json::Writer;

// The elapsed time and the summary are worked out here because to_json has no App to ask. Times
// are measured against app.now, which also becomes generated_at_ms, so they agree within one
// document.
std::vector<SessionSnapshot> snapshot_sessions(const App& app) {
  std::vector<SessionSnapshot> sessions;
  sessions.reserve(app.sessions.size());
  for (const AgentSession& session : app.sessions) {
    sessions.push_back({session, elapsed_secs(session, app.now), summary_text(app, session)});
  }
  return sessions;
}

std::vector<McpServerSnapshot> snapshot_mcp_servers(const App& app) {
  std::vector<McpServerSnapshot> servers;
  servers.reserve(app.mcp_servers.size());
  for (const McpServer& server : app.mcp_servers) {
    servers.push_back({server, active_rollout_count(server, app.now)});
  }
  return servers;
}

// Gives a view of the list's tail in its stored order, without a copy, so the list must stay
// unchanged while the view is in use.
template <class T>
std::span<const T> newest(const std::vector<T>& list, std::size_t count) {
  // Asking a span for more items than it has is undefined, hence the minimum: with a count of 64,
  // a list of 10 is given whole, and one of 100 from index 36 on.
  return std::span(list).last(std::min(list.size(), count));
}

void write_fields(Writer& out, const HostStats& host) {
  out.field("cpu_pct", host.cpu_pct);
  out.field("mem_pct", host.mem_pct);
  out.field("load1", host.load1);
}

void write_fields(Writer& out, const AggregateStats& aggregate) {
  out.field("mem_mb", aggregate.mem_mb);
  out.field("avg_ctx_pct", aggregate.avg_ctx_pct);
  out.field("active_count", aggregate.active_count);
}

void write_fields(Writer& out, const ChildProcess& child) {
  out.field("pid", child.pid);
  // A command line is text from another process, so it is cleaned before it goes out; the same
  // holds for orphan ports below.
  out.field("command", clean_text(child.command));
  out.field("mem_kb", child.mem_kb);
  out.field("port", child.port);
}

void write_fields(Writer& out, const SubAgent& subagent) {
  out.field("name", subagent.name);
  out.field("status", subagent.status);
  out.field("tokens", subagent.tokens);
}

void write_fields(Writer& out, const ToolCall& call) {
  out.field("name", call.name);
  out.field("arg", call.arg);
  out.field("duration_ms", call.duration_ms);
}

void write_fields(Writer& out, const ChatMessage& message) {
  // Each role but User comes out as "assistant", so a role added to ChatRole needs a case here.
  out.field("role", message.role == ChatRole::User ? "user" : "assistant");
  out.field("text", message.text);
}

// The values go out as they are held: a window whose reset time has passed is not dropped here.
void write_fields(Writer& out, const RateLimitInfo& limits) {
  out.field("source", limits.source);
  out.field("five_hour_pct", limits.five_hour_pct);
  out.field("five_hour_resets_at", limits.five_hour_resets_at);
  out.field("five_hour_window_minutes", limits.five_hour_window_minutes);
  out.field("seven_day_pct", limits.seven_day_pct);
  out.field("seven_day_resets_at", limits.seven_day_resets_at);
  out.field("seven_day_window_minutes", limits.seven_day_window_minutes);
  out.field("updated_at", limits.updated_at);
}

void write_fields(Writer& out, const OrphanPort& orphan) {
  out.field("port", orphan.port);
  out.field("pid", orphan.pid);
  out.field("command", clean_text(orphan.command));
  out.field("project_name", orphan.project_name);
}

// active_count was fixed when the snapshot was built, but the other values are read from the
// referenced server now. They agree only if the App has not changed in between.
void write_fields(Writer& out, const McpServerSnapshot& snapshot) {
  const McpServer& server = snapshot.server;
  out.field("pid", server.pid);
  out.field("parent_cli", server.parent_cli);
  out.field("profile", server.profile);
  out.field("mem_kb", server.mem_kb);
  out.field("active_count", snapshot.active_count);
  out.field("rollout_count", server.rollouts.size());
  out.field("last_activity_ms", last_activity_ms(server));
}

// The template below finds only overloads declared before it, because lookup by argument type
// searches orvex but not the unnamed namespace inside it. This one is defined further down, as it
// needs write_list. A new record type must likewise be declared above write.
void write_fields(Writer& out, const SessionSnapshot& snapshot);

template <class Record>
void write(Writer& out, const Record& record) {
  out.begin_object();
  write_fields(out, record);
  out.end_object();
}

// Lets write_list take plain numbers, such as the token history. An item of another integer type
// would match the template instead and fail to compile for want of write_fields.
void write(Writer& out, std::uint64_t number) { out.value(number); }

// An empty list still gets its key, with an empty array rather than null.
template <class List>
void write_list(Writer& out, std::string_view key, const List& list) {
  out.key(key);
  out.begin_array();
  for (const auto& item : list) write(out, item);
  out.end_array();
}

void write_fields(Writer& out, const SessionSnapshot& snapshot) {
  const AgentSession& session = snapshot.session;
  out.field("agent_cli", agent_name(session.agent_cli));
  out.field("pid", session.pid);
  out.field("session_id", session.session_id);
  out.field("project_name", session.project_name);
  out.field("cwd", session.cwd);
  out.field("config_root", session.config_root);
  out.field("status", status_name(session.status));
  out.field("model", session.model);
  out.field("effort", session.effort);
  out.field("version", session.version);
  out.field("context_percent", session.context_percent);
  out.field("context_window", session.context_window);
  out.field("total_tokens", total_tokens(session));
  out.field("input_tokens", session.input_tokens);
  out.field("output_tokens", session.output_tokens);
  out.field("cache_read_tokens", session.cache_read_tokens);
  out.field("cache_create_tokens", session.cache_create_tokens);
  out.field("turn_count", session.turn_count);
  out.field("mem_mb", session.mem_mb);
  out.field("git_branch", session.git_branch);
  out.field("git_added", session.git_added);
  out.field("git_modified", session.git_modified);
  out.field("started_at_ms", session.started_at_ms);
  out.field("elapsed_secs", snapshot.elapsed_secs);
  out.field("summary", snapshot.summary);
  out.key("current_task");
  // Only the last task is told. The test is needed because back() on an empty vector is undefined.
  session.tasks.empty() ? out.literal("null") : out.value(session.tasks.back());
  write_list(out, "children", session.children);
  out.field("compaction_count", session.compaction_count);
  // Children are written whole, but from here on the lists are cut to their newest entries, which
  // bounds the output of a long session.
  write_list(out, "token_history", newest(session.token_history, 64));
  write_list(out, "subagents", newest(session.subagents, 16));
  write_list(out, "tool_calls", newest(session.tool_calls, 24));
  write_list(out, "chat_messages", newest(session.chat_messages, MAX_CHAT_MESSAGES));
}

}  // namespace

// Numbers and host values are copied, but sessions and servers are held by reference, and rate
// limits and orphan ports as spans. Adding to or removing from those lists in the App can leave
// the snapshot dangling, so it should be written out before the App changes.
Snapshot Snapshot::build(const App& app, std::uint64_t interval_ms) {
  // The rate is the newest sample, or 0.0 before there is one.
  const auto& samples = app.token_rate_history.samples;
  return {.generated_at_ms = app.now.unix_ms,
          .host = app.host,
          .aggregate = {app.total_mem_mb, app.avg_context_pct, app.active_count},
          .token_rate = samples.empty() ? 0.0 : samples.back(),
          .interval_ms = interval_ms,
          .sessions = snapshot_sessions(app),
          .rate_limits = app.rate_limits,
          .orphan_ports = app.orphan_ports,
          .mcp_servers = snapshot_mcp_servers(app)};
}

std::string to_json(const Snapshot& snapshot) {
  Writer out(Writer::Style::Pretty);
  out.begin_object();
  out.field("generated_at_ms", snapshot.generated_at_ms);
  out.key("host");
  // Without host values the key stays, with null, so readers find the same top-level keys each
  // time.
  snapshot.host ? write(out, *snapshot.host) : out.literal("null");
  out.key("aggregate");
  write(out, snapshot.aggregate);
  out.field("token_rate", snapshot.token_rate);
  out.field("interval_ms", snapshot.interval_ms);
  write_list(out, "sessions", snapshot.sessions);
  write_list(out, "rate_limits", snapshot.rate_limits);
  write_list(out, "orphan_ports", snapshot.orphan_ports);
  write_list(out, "mcp_servers", snapshot.mcp_servers);
  out.end_object();
  return out.text();
}

}  // namespace orvex
