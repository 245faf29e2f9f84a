/*
 * Turns message texts, tool arguments and command outputs into short strings. The previews and
 * summaries pass through one helper, which joins the lines that an iterator picks, cleans the
 * result and cuts it to a length. Tool arguments are first parsed as JSON and reduced to one
 * telling value. Command outputs are instead searched for fixed phrases at the start of a line. No
 * state is kept between calls.
 */
#include "collector/codex/message_text.h"

#include <fmt/format.h>

#include <map>
#include <vector>

#include "base/hygiene.h"
#include "base/text.h"
#include "base/utf8.h"
#include "io/json.h"
#include "io/json_writer.h"
#include "model/session.h"
#include "platform/path.h"

namespace orvex {
namespace {

constexpr std::size_t MAX_SUMMARY_CHARS = 120;

std::string one_clean_line(std::string_view text, LineIterator lines, std::size_t max_chars) {
  return std::string(take_chars(clean_text(join_lines(text, lines)), max_chars));
}

std::string summary_line(std::string_view text) {
  return one_clean_line(text, next_nonempty_line, MAX_SUMMARY_CHARS);
}

// Items that are not strings are skipped, and an array without any string gives nothing, so that
// the caller can try another argument.
std::optional<std::string> command_words_text(json::Value array) {
  std::vector<std::string_view> words;
  for (const json::Value item : array.items()) {
    if (const auto word = item.string()) words.push_back(*word);
  }
  if (words.empty()) return std::nullopt;
  // The shell wrapper says nothing about the command: ["bash", "-lc", "ls -la"] becomes "ls -la",
  // whereas ["git", "status"] is joined to "git status".
  if (words.size() >= 3 && words[0] == "bash" && words[1] == "-lc") return std::string(words[2]);
  return fmt::to_string(fmt::join(words, " "));
}

std::optional<std::string> argument_display_text(json::Value value) {
  if (const auto text = value.string()) return std::string(*text);
  if (const auto flag = value.boolean()) return fmt::to_string(*flag);
  // Integers are tried before reals, so that a whole number is not formatted as a real.
  if (const auto count = value.u64()) return std::to_string(*count);
  if (const auto negative = value.i64()) return std::to_string(*negative);
  if (const auto real = value.number()) return json::format_real(*real);
  return command_words_text(value);
}

std::string telling_argument(json::Value arguments) {
  for (const std::string_view key : {"file_path", "path"}) {
    if (const auto path = arguments[key].string()) return std::string(platform::last_name(*path));
  }
  for (const std::string_view key : {"cmd", "command", "chars", "target", "session_id"}) {
    if (const auto text = argument_display_text(arguments[key])) return *text;
  }
  // The map sorts the remaining arguments by key, so the choice does not depend on their order in
  // the JSON: {"b": 1, "a": "x"} gives "x".
  std::map<std::string_view, json::Value> by_key;
  for (const json::Member member : arguments.members()) by_key[member.key] = member.value;
  for (const auto& [key, value] : by_key) {
    if (const auto text = argument_display_text(value)) return *text;
  }
  return "";
}

/// The rest of the first line that starts with `prefix` after its indentation. Outputs are the
/// bulk of a rollout, so the prefix is searched for instead of going line by line.
std::optional<std::string_view> line_after(std::string_view text, std::string_view prefix) {
  for (auto at = text.find(prefix); at != std::string_view::npos; at = text.find(prefix)) {
    const auto line_feed = text.rfind('\n', at);
    // Backs up to the start of the line, as the match may lie in its middle. Reading that line
    // then consumes it, so a rejected match is not found again.
    if (line_feed != std::string_view::npos) text.remove_prefix(line_feed + 1);
    const std::string_view line = trim_start(next_line(text).value_or(""));
    if (line.starts_with(prefix)) return line.substr(prefix.size());
  }
  return std::nullopt;
}

}  // namespace

std::string codex_message_preview(std::string_view message) {
  return one_clean_line(message, next_line_without_fence, MAX_CHAT_CHARS);
}

std::string codex_first_prompt(std::string_view message) { return summary_line(message); }

std::string summarize_tool_arguments(std::string_view arguments) {
  json::Parser parser;
  return summary_line(telling_argument(parser.parse(arguments)));
}

std::string summarize_tool_input(std::string_view input) {
  while (const auto line = next_nonempty_line(input)) {
    if (!line->starts_with("//") && !line->starts_with('#')) return summary_line(*line);
  }
  return "";
}

std::optional<std::string> write_stdin_session_id(std::string_view arguments) {
  json::Parser parser;
  const json::Value id = parser.parse(arguments)["session_id"];
  // A number and a string give the same key, 7 and "7" alike; a value of another type gives none.
  return id.u64() || id.string() ? argument_display_text(id) : std::nullopt;
}

std::optional<std::string> exec_session_id_from_output(std::string_view output) {
  const auto rest = line_after(output, "Process running with session ID ");
  const std::string_view id = up_to_white_space(trim_start(rest.value_or("")));
  return id.empty() ? std::nullopt : std::optional<std::string>(id);
}

bool output_reports_process_exit(std::string_view output) {
  return line_after(output, "Process exited").has_value();
}

}  // namespace orvex
