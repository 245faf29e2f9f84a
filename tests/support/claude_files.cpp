/*
 * Builds the session file and transcript records of Claude Code as JSON text, so that tests can
 * lay them out in a temporary home folder. The record functions share `json_string` for escaping
 * and `timestamp` for dating, and each returns one line that can be joined to others and handed to
 * `ClaudeSession::write`. Arguments that are already JSON are inserted as they stand, so the
 * caller must keep them valid.
 */
#include "support/claude_files.h"

#include <fmt/core.h>

#include "collector/claude/config_dirs.h"
#include "io/json_writer.h"
#include "platform/environment.h"
#include "support/processes.h"

namespace orvex::test {
namespace {

// The comma is part of the member, so in a format string another member must follow. An empty text
// leaves no trace, not even a comma.
std::string optional_member(std::string_view key, std::string_view text) {
  return text.empty() ? "" : fmt::format(R"("{}":{},)", key, json_string(text));
}

}  // namespace

std::string json_string(std::string_view text) {
  json::Writer writer(json::Writer::Style::Compact);
  writer.value(text);
  return writer.text();
}

std::string timestamp(int second) {
  // A negative `second` also works: the unsigned product wraps, and adding `NOON` wraps it back,
  // giving a time before it.
  const CivilTime time =
      utc_time({.unix_ms = NOON.unix_ms + static_cast<std::uint64_t>(second) * 1000});
  return fmt::format(R"("timestamp":"{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.000Z")", time.year,
                     time.month, time.day, time.hour, time.minute, time.second);
}

std::uint64_t just_now_ms() { return platform::read_clock().unix_ms; }

// The division rounds down, so 2,500 ms gives 2, and adding one gives 3, which lies after the
// present. The clock must be past `NOON`, or the unsigned difference wraps.
int seconds_since_noon() { return static_cast<int>((just_now_ms() - NOON.unix_ms) / 1000) + 1; }

std::string ClaudeSession::project_folder() const {
  return config_dir + "/projects/" + claude_project_slug(cwd);
}

void ClaudeSession::write(const TempFolder& home, std::string_view records) const {
  // Created even without records, so a session with no transcript still has its project folder.
  home.make_folder(project_folder());
  if (!records.empty()) home.write(transcript(), records);
  home.write(fmt::format("{}/sessions/{}.json", config_dir, pid),
             fmt::format(R"({{{}"pid":{},"sessionId":{},"cwd":{},"startedAt":{}}})",
                         optional_member("status", status), pid, json_string(id), json_string(cwd),
                         started_at_ms));
}

std::string user_record(std::string_view content, int second, std::string_view more) {
  // `more` stands between two members, which is why each of its own must end in a comma. The line
  // feed needs an ordinary literal, as a raw one would keep the backslash.
  return fmt::format(R"({{"type":"user",{}"version":"2.0.0","gitBranch":"main",{},)"
                     R"("message":{{"role":"user","content":{}}}}})"
                     "\n",
                     more, timestamp(second), content);
}

std::string prompt_record(std::string_view text, int second) {
  return user_record(json_string(text), second);
}

std::string tool_result_record(int second) {
  return user_record(R"([{"type":"tool_result","content":"ok"}])", second);
}

std::string assistant_record(const Response& response) {
  // Empty `blocks` give an empty content array, which is still valid.
  return fmt::format(R"({{"type":"assistant",{}{},"message":{{{}{}"model":{},"content":[{}],)"
                     R"("usage":{{"input_tokens":{},"output_tokens":{},)"
                     R"("cache_read_input_tokens":{},"cache_creation_input_tokens":{}}}}}}})"
                     "\n",
                     optional_member("effort", response.effort), timestamp(response.second),
                     optional_member("id", response.id),
                     optional_member("stop_reason", response.stop_reason),
                     json_string(response.model), response.blocks, response.input, response.output,
                     response.cache_read, response.cache_create);
}

std::string synthetic_record(std::string_view text, int second) {
  // The zeros replace the defaults of 10 and 20 tokens, so the record adds nothing to a total.
  return assistant_record({.blocks = text_block(text),
                           .second = second,
                           .input = 0,
                           .output = 0,
                           .model = "<synthetic>"});
}

std::string compaction_record(std::string_view metadata) {
  // Unlike the user and assistant records, this one carries no timestamp.
  return fmt::format(R"({{"type":"system","subtype":"compact_boundary","compactMetadata":{}}})"
                     "\n",
                     metadata);
}

std::string text_block(std::string_view text) {
  return fmt::format(R"({{"type":"text","text":{}}})", json_string(text));
}

std::string tool_block(std::string_view name, std::string_view key, std::string_view value) {
  // `key` isn't escaped, unlike the name and value. `Bash`, `command` and `ls` give the input
  // `{"command":"ls"}`.
  return fmt::format(R"({{"type":"tool_use","name":{},"input":{{"{}":{}}}}})", json_string(name),
                     key, json_string(value));
}

}  // namespace orvex::test
