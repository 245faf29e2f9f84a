#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "support/temp_folder.h"

// Claude Code's files, written by hand. A record comes with its line feed, and is timed in
// seconds after `NOON`.
namespace orvex::test {

std::string json_string(std::string_view text);
/// The member that dates a record.
std::string timestamp(int second);
/// The time for the session file of a real process that has just started.
std::uint64_t just_now_ms();
/// The second after `NOON` that follows the present one, to date what a real process writes.
int seconds_since_noon();

struct ClaudeSession {
  Pid pid = 0;
  std::string id = "session-1";
  Path cwd = "/work/shop";
  std::uint64_t started_at_ms = 1'772'712'000'000;
  /// Left out of the session file when empty.
  std::string status;
  std::string config_dir = ".claude";

  /// Both relative to the home folder.
  std::string project_folder() const;
  std::string transcript() const { return project_folder() + "/" + id + ".jsonl"; }

  /// Writes the session file, and the transcript unless there are no records.
  void write(const TempFolder& home, std::string_view records = "") const;
};

/// `content` is JSON; `more` holds further members, each followed by a comma.
std::string user_record(std::string_view content, int second = 0, std::string_view more = "");
std::string prompt_record(std::string_view text, int second = 0);
std::string tool_result_record(int second = 0);

struct Response {
  /// Content blocks, joined by commas.
  std::string blocks;
  int second = 0;
  /// Left out when empty.
  std::string id;
  std::uint64_t input = 10;
  std::uint64_t output = 20;
  std::uint64_t cache_read = 0;
  std::uint64_t cache_create = 0;
  std::string model = "claude-test-1";
  /// Both left out when empty.
  std::string effort;
  std::string stop_reason;
};
std::string assistant_record(const Response& response);
/// What Claude Code writes in place of a response.
std::string synthetic_record(std::string_view text, int second = 0);
/// `metadata` is JSON.
std::string compaction_record(std::string_view metadata);

std::string text_block(std::string_view text);
std::string tool_block(std::string_view name, std::string_view key, std::string_view value);

}  // namespace orvex::test
