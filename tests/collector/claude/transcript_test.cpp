#include "collector/claude/transcript.h"

#include <gmock/gmock.h>

#include "base/text.h"
#include "io/followed_file.h"
#include "support/claude_files.h"
#include "support/processes.h"
#include "support/token_counts.h"

namespace orvex::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

std::uint64_t at(int second) { return NOON.unix_ms + second * 1000; }

TranscriptState read(const std::string& records) {
  const TempFolder folder;
  FollowedFile<TranscriptFold> file;
  EXPECT_TRUE(file.update(folder.write("t.jsonl", records)));
  return file.fold().state();
}

std::string reply(std::string_view text, int second = 0) {
  return assistant_record({.blocks = text_block(text), .second = second});
}

std::string call(std::string_view tool, std::string_view key, std::string_view value,
                 int second = 0) {
  return assistant_record({.blocks = tool_block(tool, key, value), .second = second});
}

TEST(Transcript, TwoPassesEqualOneWhereverTheFileIsCut) {
  const std::string records =
      prompt_record("# Plan\nfix the café", 1) + "not json\n" +
      assistant_record({text_block("Reading"), 2, "m1", 10, 1, 9000}) +
      assistant_record({tool_block("Read", "file_path", "/a/b/c.rs"), 3, "m1", 10, 7, 9000}) +
      tool_result_record(5) + "{\"type\":\"user\",\"x\":\"\xff\"}\r\n" +
      assistant_record({tool_block("Edit", "file_path", "c.rs"), 6, "m2", 50, 5, 0, 900}) +
      synthetic_record("API Error", 7) + compaction_record(R"({"postTokens":90})") +
      assistant_record({.id = "m3", .effort = "low"});
  const TranscriptState whole = read(records);
  ASSERT_EQ(whole.usage.compaction_count, 2U);
  ASSERT_THAT(whole.tool_calls, ElementsAre(FieldsAre("Read", "b/c.rs", 2000), testing::_));

  const TempFolder folder;
  for (std::size_t cut = 0; cut <= records.size(); ++cut) {
    FollowedFile<TranscriptFold> file;
    file.update(folder.write("t.jsonl", records.substr(0, cut)));
    file.update(folder.append("t.jsonl", records.substr(cut)));
    ASSERT_EQ(file.fold().state(), whole) << "cut at byte " << cut;
  }
}

TEST(Transcript, AResponseCountsOnceByItsLastRecord) {
  const TranscriptState state =
      read(assistant_record({text_block("First"), 1, "m1", 5, 1, 2000}) +
           assistant_record({tool_block("Read", "file_path", "a"), 2, "m1", 5, 2, 2000}) +
           tool_result_record(3) +
           assistant_record({tool_block("Write", "file_path", "b"), 4, "m1", 5, 90, 2000}) +
           assistant_record({text_block("Second"), 5, "m2", 7, 1, 0, 100}) +
           assistant_record({text_block("Third"), 6, "m2", 7, 10, 0, 100}));
  EXPECT_EQ(state.turn_count, 2U);
  EXPECT_THAT(state.usage.sums, FieldsAre(12, 100, 2000, 100));
  EXPECT_THAT(state.token_history, ElementsAre(2095, 117));
  EXPECT_THAT(state.context_history, ElementsAre(2005, 107));
  EXPECT_EQ(state.usage.compaction_count, 1U);
  EXPECT_EQ(state.chat_messages.size(), 3U);
  EXPECT_THAT(state.file_audit, ElementsAre(FieldsAre("a", 1, FileAccessKind::Read),
                                            FieldsAre("b", 1, FileAccessKind::Write)));
}

TEST(Transcript, ACompactionShrinksTheContextAndLosesTheCache) {
  const auto count = [](std::uint64_t cache_before, std::uint64_t context, std::uint64_t cache) {
    return read(assistant_record({.input = 200'000 - cache_before, .cache_read = cache_before}) +
                assistant_record({.input = context - cache, .cache_read = cache}))
        .usage.compaction_count;
  };
  EXPECT_EQ(count(10'000, 139'999, 1999), 1U);
  EXPECT_EQ(count(10'000, 140'000, 1999), 0U);
  EXPECT_EQ(count(10'000, 139'999, 2000), 0U);
  EXPECT_EQ(count(1000, 100, 0), 0U);
}

TEST(Transcript, WhatIsWrittenToTheCacheIsContextToo) {
  const TranscriptState state =
      read(assistant_record({.input = 6, .cache_read = 15'000, .cache_create = 45'000}) +
           assistant_record({.input = 6, .cache_read = 1000, .cache_create = 60'000}));
  EXPECT_THAT(state.context_history, ElementsAre(60'006, 61'006));
  EXPECT_EQ(state.usage.compaction_count, 0U) << "a cache miss is none";
}

TEST(Transcript, ARecordedCompactionCountsOnceAndSaysWhatIsLeft) {
  const std::string large = assistant_record({.input = 0, .cache_read = 100'000});
  const std::string small = assistant_record({.input = 9000});
  const std::string recorded = compaction_record(R"({"postTokens":3000})");
  const std::vector<std::tuple<std::string, std::uint32_t, std::uint64_t>> cases = {
      {large + recorded, 1, 3000},
      {large + compaction_record("{}"), 1, 100'000},
      {large + compaction_record("{}") + synthetic_record("API Error") + small, 1, 9000},
      {large + recorded + large + small, 2, 9000},
      {large + R"({"type":"system","subtype":"turn_duration"})", 0, 100'000}};
  for (const auto& [records, count, context] : cases) {
    const UsageTotals usage = read(records).usage;
    EXPECT_EQ(usage.compaction_count, count) << records;
    EXPECT_EQ(usage.context_tokens, context) << records;
  }
}

TEST(Transcript, ASyntheticRecordEndsTheWorkAndIsNoResponse) {
  const std::string busy =
      prompt_record("build", 1) + assistant_record({.blocks = tool_block("Bash", "command", "make"),
                                                    .second = 2,
                                                    .cache_read = 9000,
                                                    .effort = "low"});
  TranscriptState expected = read(busy);
  expected.task = "";
  expected.tool_started_ms = 0;
  expected.chat_messages.push_back({ChatRole::Assistant, "API Error"});
  EXPECT_EQ(read(busy + synthetic_record("API Error", 3)), expected);
  EXPECT_EQ(read(prompt_record("hi", 1) + synthetic_record("API Error", 2)).thinking_since_ms, 0U);
}

TEST(Transcript, PromptsReadAsTheyWereTyped) {
  const std::string notification = prompt_record("<task-notification>\n<task-id>1</task-id>", 1);
  EXPECT_EQ(read(notification).thinking_since_ms, at(1)) << "the agent answers it all the same";

  const TranscriptState state = read(
      notification +
      prompt_record("<command-message>fix</command-message>\n<command-name>/fix</command-name>"
                    "\n<command-args>the <b> tag</command-args>") +
      prompt_record("<command-message>init</command-message><command-name>/init</command-name>"));
  EXPECT_EQ(state.first_prompt, "/fix the <b> tag");
  EXPECT_THAT(state.chat_messages, ElementsAre(FieldsAre(ChatRole::User, "/fix the <b> tag"),
                                               FieldsAre(ChatRole::User, "/init")));
}

TEST(Transcript, OnlyARealPromptStartsThinking) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {prompt_record("see <bash-input>", 9), true},
      {user_record("[]", 9), true},
      {user_record(R"([{"type":"tool_result"},{"type":"image"}])", 9), true},
      {prompt_record("   <command-name>/model", 9), false},
      {user_record(R"("note")", 9, R"("isMeta":true,)"), false},
      {tool_result_record(9), false}};
  for (const auto& [record, is_prompt] : cases) {
    EXPECT_EQ(read(record).thinking_since_ms, is_prompt ? at(9) : 0) << record;
  }
  EXPECT_EQ(read(prompt_record("hi", 1) + reply("hello", 2)).thinking_since_ms, 0U);
}

TEST(Transcript, AnInterruptionOrACompactionEndsTheTurn) {
  const std::string busy = call("Bash", "command", "make", 1) + prompt_record("and then", 2);
  for (const std::string& record :
       {prompt_record("[Request interrupted by user]", 3),
        user_record("[" + text_block("[Request interrupted by user for tool use]") + "]", 3),
        user_record(R"("Summary")", 3, R"("isCompactSummary":true,)")}) {
    const TranscriptState state = read(busy + record);
    EXPECT_EQ(state.task, "") << record;
    EXPECT_EQ(state.thinking_since_ms, 0U);
    EXPECT_THAT(state.chat_messages, ElementsAre(FieldsAre(ChatRole::User, "and then")));
  }
}

TEST(Transcript, CallsMadeTogetherShareTheirTime) {
  const std::string block = tool_block("Grep", "pattern", "x");
  const std::string calls = assistant_record({block + "," + block + "," + block, 1});
  EXPECT_EQ(read(calls).tool_started_ms, at(1));
  const TranscriptState state = read(calls + tool_result_record(2));
  EXPECT_THAT(state.tool_calls, testing::Each(FieldsAre("Grep", "x", 333)));
  EXPECT_EQ(state.tool_started_ms, 0U);
  EXPECT_EQ(state.task, "Grep x");
}

TEST(Transcript, ACountThatNoModelCouldGiveCountsAsNone) {
  const std::string before = assistant_record(
      {.id = "m1", .input = 10, .output = 20, .cache_read = 30, .cache_create = 40});
  for (const auto& [written, once, total] : WRITTEN_COUNTS) {
    std::string odd = assistant_record(
        {.id = "m2", .input = 7001, .output = 7002, .cache_read = 7003, .cache_create = 7004});
    for (const char* count : {"7001", "7002", "7003", "7004"})
      odd = replace_all(odd, count, written);
    const TranscriptState state =
        read(before + odd + compaction_record(R"({"postTokens":)" + written + "}"));
    EXPECT_EQ(state.usage.sums, (TokenCounts{10 + once, 20 + once, 30 + once, 40 + once}))
        << written;
    // Three counts that one request could each hold, but not together.
    EXPECT_EQ(state.usage.peak_context_tokens, 80U) << written;
    EXPECT_EQ(state.usage.context_tokens, once) << written;
    EXPECT_THAT(state.token_history, ElementsAre(100, 4 * once)) << written;
  }
}

TEST(Transcript, TasksNameTheirArgumentSafely) {
  const std::string long_start(35, 'a');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {call("Read", "file_path", "/work/src/main.rs"), "Read src/main.rs"},
      {call("Read", "file_path", "src/main.rs"), "Read src/main.rs"},
      {call("Read", "file_path", "/work/src/"), "Read work/src"},
      {call("Bash", "command", "ls -la\r\nrm x"), "Bash ls -la"},
      {call("Bash", "command", long_start + " ghp_0123456789abcdefghijklmnopqrstuvwxyz"),
       "Bash " + long_start + " [RE…"},
      {call("Gr\x1b"
            "ep",
            "pattern", "\x1b[2J sk-ant-api03-0123456789abcdefghijklmnopqrstuvwxyz0123456789"),
       "Grep [2J [REDACTED]"},
      {call("Other", "url", "x"), "Other "}};
  for (const auto& [record, task] : cases) EXPECT_EQ(read(record).task, task);
}

TEST(Transcript, FirstPromptReplyAndChatAreCleanLines) {
  const TranscriptState state = read(
      prompt_record("You are a conversation title generator.") +
      prompt_record(
          "# Heading\n[Image #1] use\x07 ghp_0123456789abcdefghijklmnopqrstuvwxyz\n```sh\nnow") +
      assistant_record({text_block("Key\n") + "," + text_block("AKIAIOSFODNN7EXAMPLE set")}));
  EXPECT_EQ(state.first_prompt, "use [REDACTED] now");
  EXPECT_EQ(state.first_reply, "Key [REDACTED] set");
  EXPECT_EQ(state.chat_messages.at(1).text, "# Heading use [REDACTED] now");
}

TEST(Transcript, ListsStayBoundedAndTheHistoriesKeepTheNewestTurns) {
  std::string records;
  for (int i = 0; i < 20'050; ++i) {
    const std::string name = std::to_string(i);
    records +=
        assistant_record({.blocks = text_block(name) + "," + tool_block("Edit", "file_path", name),
                          .input = static_cast<std::uint64_t>(i)});
  }
  const TranscriptState state = read(records + reply("```") + reply("[Image 1]"));
  ASSERT_EQ(state.token_history.size(), 10'000U);
  EXPECT_EQ(state.token_history.front(), 10'052U + 20);
  EXPECT_EQ(state.token_history.back(), 30U);
  ASSERT_EQ(state.context_history.size(), 10'000U);
  EXPECT_EQ(state.context_history.front(), 10'052U);
  EXPECT_EQ(state.usage.sums.output, 20'052U * 20);
  EXPECT_EQ(state.tool_calls.back().arg, "499");
  ASSERT_EQ(state.file_audit.size(), 1000U);
  EXPECT_THAT(state.file_audit.front(), FieldsAre("19050", 19051, FileAccessKind::Edit));
  ASSERT_EQ(state.chat_messages.size(), 12U);
  EXPECT_EQ(state.chat_messages.front().text, "20038") << "empty previews push nothing out";
}

}  // namespace
}  // namespace orvex::test
