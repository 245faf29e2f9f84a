/*
 * Derives what is shown of a session from its record: names, shortened texts, elapsed time and
 * token sums. The token counts build on each other: fresh tokens plus cache reads make one
 * session's total, and the sum over sessions goes through a map by agent and id, so that a shared
 * session counts once. Sums saturate instead of wrapping.
 */
#include "model/session.h"

#include <fmt/format.h>

#include <algorithm>

#include "base/hygiene.h"
#include "base/numbers.h"
#include "base/text.h"
#include "platform/path.h"

namespace orvex {

std::string_view agent_name(AgentCli agent) {
  // Indexed by the enumerator's value, so the order must match `AgentCli`.
  constexpr std::array<std::string_view, 3> names = {"claude", "codex", "opencode"};
  return names[static_cast<std::size_t>(agent)];
}

std::string_view status_name(SessionStatus status) {
  constexpr std::array<std::string_view, 6> names = {"Thinking", "Executing",   "Waiting",
                                                     "Unknown",  "RateLimited", "Done"};
  return names[static_cast<std::size_t>(status)];
}

std::string short_command(const ChildProcess& child) {
  const std::string command = clean_text(child.command);
  std::vector<std::string_view> words = split_words(command);
  if (words.size() > 3) words.resize(3);
  return fmt::to_string(fmt::join(words, " "));
}

void push_chat_message(std::vector<ChatMessage>& messages, ChatRole role, std::string text) {
  if (text.empty()) return;
  messages.push_back({role, std::move(text)});
  // Each call adds one message, so dropping one is enough to keep a list within the limit.
  if (messages.size() > MAX_CHAT_MESSAGES) messages.erase(messages.begin());
}

std::uint64_t total_tokens(const AgentSession& session) {
  return saturating_add(fresh_tokens(session), session.cache_read_tokens);
}

std::uint64_t total_tokens(const std::vector<AgentSession>& sessions) {
  std::uint64_t sum = 0;
  for (const auto& [id, tokens] : tokens_by_id(sessions, total_tokens)) {
    sum = saturating_add(sum, tokens);
  }
  return sum;
}

std::uint64_t fresh_tokens(const AgentSession& session) {
  return saturating_add(session.input_tokens, session.output_tokens, session.cache_create_tokens);
}

TokensById tokens_by_id(const std::vector<AgentSession>& sessions,
                        std::uint64_t (*count)(const AgentSession&)) {
  TokensById by_id;
  for (const AgentSession& session : sessions) {
    std::uint64_t& tokens = by_id[{session.agent_cli, session.session_id}];
    // A new key starts at 0. Counts of 700 and 900 under one id leave 900, not 1600.
    tokens = std::max(tokens, count(session));
  }
  return by_id;
}

std::uint64_t elapsed_secs(const AgentSession& session, const Now& now) {
  // A start time ahead of the clock gives 0 instead of wrapping.
  return saturating_sub(now.unix_ms, session.started_at_ms) / 1000;
}

std::string format_elapsed(const AgentSession& session, const Now& now) {
  const std::uint64_t secs = elapsed_secs(session, now);
  if (secs < 60) return fmt::format("{}s", secs);
  if (secs < 3600) return fmt::format("{}m", secs / 60);
  // 7500 seconds are 2 whole hours, and the 300 left over are 5 minutes: "2h 5m".
  return fmt::format("{}h {}m", secs / 3600, secs % 3600 / 60);
}

std::string project_name_of(std::string_view cwd) {
  const std::string_view name = platform::last_name(cwd);
  // The root has no name, so it stands for itself.
  return sanitize_display_text(name.empty() ? cwd.substr(0, platform::root_size(cwd)) : name);
}

}  // namespace orvex
