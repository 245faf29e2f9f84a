#include "app/summary_job.h"

#include <fmt/core.h>

#include <algorithm>
#include <array>

#include "base/hygiene.h"
#include "base/text.h"
#include "base/utf8.h"
#include "platform/child.h"
#include "platform/files.h"

namespace orvex {
namespace {

constexpr std::size_t MAX_TITLE_CHARS = 80;
constexpr std::size_t MAX_QUOTED_CHARS = 200;

constexpr std::string_view INSTRUCTION =
    "You are a conversation title generator. Given the conversation below, create a short title "
    "(3-5 words) that describes the session's main topic. Be specific and actionable. Do NOT "
    "output generic titles like 'New conversation' or 'Initial setup'. Output ONLY the title, no "
    "quotes, no explanation.";

constexpr std::array<std::string_view, 4> GENERIC_PHRASES = {
    "new conversation", "initial setup", "initial project", "initial conversation"};

std::string build_request(const SummaryJob& job) {
  const std::string_view prompt = take_chars(job.first_prompt, MAX_QUOTED_CHARS);
  const std::string_view reply = take_chars(job.first_reply, MAX_QUOTED_CHARS);
  std::string request(INSTRUCTION);
  if (!prompt.empty() || reply.empty()) request += fmt::format("\n\nUser message: {}", prompt);
  if (!reply.empty()) request += fmt::format("\n\nAssistant response: {}", reply);
  return request;
}

}  // namespace

std::string fallback_title(std::string_view first_prompt, std::string_view first_reply) {
  return take_clean_chars(first_prompt.empty() ? first_reply : first_prompt, MAX_TITLE_CHARS);
}

std::optional<std::string> accept_title(std::string_view answer) {
  const std::string text(trim(to_valid_utf8(answer)));
  const std::string lower = to_lower(text);
  const bool generic =
      lower.starts_with("greeting") ||
      std::ranges::any_of(GENERIC_PHRASES, [&](auto phrase) { return contains(lower, phrase); });
  if (text.empty() || char_count(text) > MAX_TITLE_CHARS || contains(text, "Summarize") ||
      text.starts_with("- ") || generic) {
    return std::nullopt;
  }
  return clean_text(join_lines(strip_quotes(text), next_nonempty_line));
}

std::optional<std::string> generate_summary(const SummaryJob& job) {
  const std::string fallback = fallback_title(job.first_prompt, job.first_reply);
  if (!platform::create_private_folder(job.working_folder)) return fallback;
  // The request quotes outside text, so the agent gets no tools. It also saves no transcript,
  // which could be taken for that of a live session.
  const auto claude = platform::run_child({.program = "claude",
                                           .arguments = {"--print", "-", "--no-session-persistence",
                                                         "--strict-mcp-config", "--tools", ""},
                                           .working_folder = job.working_folder,
                                           .input = build_request(job),
                                           .timeout = job.timeout});
  if (!claude && claude.error().timed_out) return std::nullopt;
  if (!claude || !claude->success) return fallback;
  return accept_title(claude->out).value_or(fallback);
}

}  // namespace orvex
