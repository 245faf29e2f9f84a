#include "collector/codex/rollout.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "base/numbers.h"
#include "collector/codex/session.h"
#include "io/followed_file.h"
#include "support/codex_files.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "support/token_counts.h"

namespace orvex::test {
namespace {

using testing::ElementsAre;

RolloutState parse(std::string_view records) {
  const TempFolder folder;
  FollowedFile<RolloutFold> file;
  EXPECT_TRUE(file.update(folder.write("rollout.jsonl", records)));
  return file.fold().state();
}

std::string custom_call(int second) {
  return rollout_record("response_item", second,
                        R"("type":"custom_tool_call","call_id":"c","name":"exec",)"
                        R"("input":"// limits\n\n# more\n run()\nrest")");
}

const std::string RUNNING_COMMAND = call_record("a", "exec_command", R"({"cmd":"serve"})", 1) +
                                    output_record("a", "Process running with session ID 7", 2);

std::string poll(std::string_view output, int second) {
  return call_record("p", "write_stdin", R"({"session_id":7})", second) +
         output_record("p", output, second + 1);
}

TEST(Rollout, TheSessionTakesIdentityAndTheLastTotals) {
  const std::string usage =
      R"(,"info":{"total_token_usage":{"input_tokens":900,"cache_read_input_tokens":300,)"
      R"("output_tokens":50},"last_token_usage":{"input_tokens":500,"output_tokens":7},)"
      R"("model_context_window":2000})";
  const AgentSession session = build_codex_session(
      parse(meta_record(
                {.second = 3, .more = R"(,"cli_version":"1.2","git":{"branch":"a\u001bb"})"}) +
            rollout_record("turn_context", 0, R"("model":"gpt-x","effort":"high")") +
            event_record("token_count", 0, usage) + event_record("token_count", 0, usage) +
            event_record("token_count", 0, R"(,"info":null)")),
      {}, snapshot_of({}));

  EXPECT_EQ(session.project_name, "shop");
  EXPECT_EQ(session.started_at_ms, NOON.unix_ms + 3000);
  EXPECT_THAT((std::array{session.version, session.git_branch, session.model, session.effort}),
              ElementsAre("1.2", "ab", "gpt-x", "high"));
  EXPECT_THAT((std::array{session.input_tokens, session.cache_read_tokens, session.output_tokens}),
              ElementsAre(600, 300, 50));
  EXPECT_THAT(session.token_history, ElementsAre(507, 507));
  EXPECT_EQ(session.context_percent, 25.0);
}

std::string token_count(std::string_view total, std::string_view last, std::string_view window) {
  return event_record(
      "token_count", 0,
      fmt::format(R"(,"info":{{"total_token_usage":{{"input_tokens":{0},"cached_input_tokens":5,)"
                  R"("output_tokens":{0}}},"last_token_usage":{{"input_tokens":{1},)"
                  R"("output_tokens":{1}}},"model_context_window":{2}}})",
                  total, last, window));
}

TEST(Rollout, ACountThatNoModelCouldGiveCountsAsNone) {
  for (const auto& [written, once, total] : WRITTEN_COUNTS) {
    const AgentSession session =
        build_codex_session(parse(meta_record({}) + token_count("9000", "1000", "200000") +
                                  token_count(written, written, written)),
                            {}, snapshot_of({}));
    EXPECT_THAT(
        (std::array{session.input_tokens, session.cache_read_tokens, session.output_tokens}),
        ElementsAre(total > 5 ? total - 5 : 0, 5, total))
        << written;
    EXPECT_THAT(session.token_history, ElementsAre(2000, 2 * once)) << written;
    EXPECT_EQ(session.context_window, once != 0 ? once : 200'000) << written;
    EXPECT_EQ(session.context_percent, once != 0 ? 100.0 : 0.0) << written;
  }
}

TEST(Rollout, OnlyAWindowThatAModelCouldHaveIsAWindow) {
  const std::vector<std::pair<std::string, std::uint64_t>> cases = {{"0", 0},
                                                                    {"1", 0},
                                                                    {"999", 0},
                                                                    {"1000", 1000},
                                                                    {"272000", 272'000},
                                                                    {"4294967295", 4'294'967'295},
                                                                    {"4294967296", 0},
                                                                    {R"("272000")", 0}};
  for (const auto& [written, window] : cases) {
    const AgentSession session = build_codex_session(
        parse(meta_record({}) + token_count("9000", "500", written)), {}, snapshot_of({}));
    EXPECT_EQ(session.context_window, window) << written;
    EXPECT_EQ(session.context_percent, percent_of(500, window)) << written;
  }
}

TEST(Rollout, AContextThatNoRequestCouldHoldIsNone) {
  const auto percent_in = [](std::uint64_t context, std::string_view window) {
    return build_codex_session(
               parse(meta_record({}) + token_count("9000", std::to_string(context), window)), {},
               snapshot_of({}))
        .context_percent;
  };
  // Codex writes the sum itself.
  for (const auto& [parts, context, percent] : WRITTEN_CONTEXTS) {
    EXPECT_EQ(percent_in(parts[0] + parts[1] + parts[2], "1000000"), percent) << context;
  }
  // What a session left from a larger window still counts, up to a hundred windows.
  EXPECT_EQ(percent_in(600'000, "200000"), 300.0);
  EXPECT_EQ(percent_in(100'000, "1000"), 10'000.0);
  EXPECT_EQ(percent_in(100'001, "1000"), 0.0);
  EXPECT_EQ(percent_in(4'294'967'295, "1000"), 0.0);
}

TEST(Rollout, TokensAreKnownDuringTheFirstToolAndAfterACompaction) {
  const std::string during_tool =
      rollout_record("token_usage_record", 0,
                     R"("usage":{"input_tokens":500},"thread_token_usage":{"input_tokens":900})");
  EXPECT_EQ(parse(during_tool).uncached_input_tokens, 900U);
  EXPECT_EQ(parse(during_tool).context_tokens, 500U);
  const std::string compacted = event_record(
      "token_count", 0, R"(,"info":{"last_token_usage":{"input_tokens":0,"total_tokens":70}})");
  EXPECT_EQ(parse(during_tool + compacted).context_tokens, 70U);
}

TEST(Rollout, ALaterIdentityWinsUnlessItIsAForksCopyOfItsParent) {
  const std::string later = meta_record({.id = "later"});
  EXPECT_EQ(parse(meta_record({}) + later).session_id, "later");
  EXPECT_EQ(parse(meta_record({.more = R"(,"forked_from_id":"later")"}) + later).session_id,
            "thread-1");
}

TEST(Rollout, QuotaWindowsAreSortedByLengthAndOtherLimitsIgnored) {
  const auto limits = [](const std::string& members) {
    return event_record("token_count", 5, R"(,"rate_limits":{)" + members + "}");
  };
  EXPECT_EQ(parse(limits(R"("limit_id":null,"secondary":{"used_percent":1.5,"window_minutes":300},)"
                         R"("primary":{"used_percent":9,"window_minutes":301,"resets_at":4})") +
                  limits(R"("limit_id":"one-model","primary":{"used_percent":99})"))
                .rate_limits,
            (RateLimitInfo{"codex", 1.5, {}, 300, 9.0, 4, 301, NOON.unix_secs() + 5}));
}

TEST(Rollout, AMessageCountsOnceInEitherFormOrInBoth) {
  const std::string ask = item_record("UserMessage", "go\non");
  const std::string old_ask = message_record("user_message", "go\non");
  const std::string reply = item_record("AgentMessage", "ok");
  const std::string old_reply = message_record("agent_message", "ok");
  for (const std::string& records : {ask + reply + reply, old_ask + old_reply + old_reply,
                                     ask + old_ask + old_reply + reply + old_reply + reply}) {
    const RolloutState state = parse(records);
    EXPECT_EQ(state.turn_count, 2U) << records;
    EXPECT_EQ(state.first_prompt, "go on");
    const ChatMessage ok{ChatRole::Assistant, "ok"};
    EXPECT_THAT(state.chat_messages, ElementsAre(ChatMessage{ChatRole::User, "go on"}, ok, ok));
  }
}

TEST(Rollout, CallsAreTimedUntilTheirCommandEnds) {
  const std::string untimed = R"({"type":"response_item","payload":)"
                              R"({"type":"function_call","call_id":"u","name":"plan"}})"
                              "\n";
  const RolloutState state = parse(
      RUNNING_COMMAND + poll("still here", 3) + poll("Process exited", 5) + custom_call(10) +
      rollout_record("response_item", 12, R"("type":"custom_tool_call_output","call_id":"c")") +
      call_record("s", "shell", "", 20) +
      event_record("exec_command_end", 23, R"(,"call_id":"s")") + output_record("s", "", 29) +
      untimed + output_record("u", "", 30));
  const ToolCall polled{"write_stdin", "7", 1000};
  EXPECT_THAT(state.tool_calls, ElementsAre(ToolCall{"exec_command", "serve", 5000}, polled, polled,
                                            ToolCall{"exec", "run()", 2000},
                                            ToolCall{"shell", "", 3000}, ToolCall{"plan", "", 1}));
  EXPECT_EQ(state.current_task, "");
}

TEST(Rollout, CallsThatNeverEndDoNotPileUp) {
  std::string records = call_record("first", "shell", "", 1);
  for (std::size_t i = 0; i < MAX_TOOL_CALLS; ++i) {
    records += call_record(std::to_string(i), "shell", R"({"cmd":)" + std::to_string(i) + "}", 2);
  }
  const RolloutState state = parse(records);
  EXPECT_EQ(state.tool_calls.size(), MAX_TOOL_CALLS);
  EXPECT_EQ(state.current_task, "shell 499");
  EXPECT_EQ(state.pending_call_since_ms, NOON.unix_ms + 2000);
}

TEST(Rollout, TheTokenHistoryKeepsTheNewestTurns) {
  std::string records;
  for (int i = 0; i < 20'050; ++i) {
    records += event_record("token_count", 0,
                            R"(,"info":{"last_token_usage":{"input_tokens":)" + std::to_string(i) +
                                R"(,"output_tokens":1}})");
  }
  const RolloutState state = parse(records);
  ASSERT_EQ(state.token_history.size(), MAX_HISTORY);
  EXPECT_EQ(state.token_history.front(), 10'051U);
  EXPECT_EQ(state.token_history.back(), 20'050U);
}

TEST(Rollout, ALineThatCannotBeReadCostsOnlyItself) {
  const std::string bad_bytes = "{\"type\":\"\xFF\"}\n";
  const std::string too_long = message_record("agent_message", std::string(MAX_LINE_BYTES, 'x'));
  EXPECT_EQ(parse(bad_bytes + too_long + message_record("agent_message", "ok")).turn_count, 1U);
}

TEST(Rollout, AReadSplitAtAnyByteEqualsAWholeOne) {
  const std::string records = meta_record({}) + event_record("task_started") +
                              item_record("UserMessage", "é") +
                              message_record("user_message", "é") + RUNNING_COMMAND +
                              poll("Process exited", 3) + quota_record(5) + custom_call(6);
  const RolloutState whole = parse(records);
  const TempFolder folder;
  for (std::size_t cut = 0; cut < records.size(); ++cut) {
    FollowedFile<RolloutFold> file;
    file.update(folder.write("rollout.jsonl", records.substr(0, cut)));
    file.update(folder.append("rollout.jsonl", records.substr(cut)));
    ASSERT_EQ(file.fold().state(), whole) << cut;
  }
}

TEST(CodexStatus, FollowsTheTurnTheCallsAndTheProcess) {
  using enum SessionStatus;
  const auto snapshot =
      snapshot_of({{.pid = 10}, {.pid = 20}, {.cpu_percent = 6, .pid = 21, .ppid = 20}});
  const CodexProcessRef idle{.pid = 10, .cli_process = true};
  const CodexProcessRef exec{.pid = 10, .cli_process = true, .exec_mode = true};
  const CodexProcessRef resumed{.pid = 10, .runner_started_at_ms = NOON.unix_ms + 5000};
  const std::string started = event_record("task_started");
  const std::string complete = event_record("task_complete");
  const std::string ask = message_record("user_message", "go");
  const std::string reply = message_record("agent_message", "ok");

  const std::vector<std::tuple<std::string, CodexProcessRef, SessionStatus, std::string>> cases = {
      {ask, idle, Thinking, "thinking..."},
      {ask + reply, idle, Waiting, "waiting for input"},
      {started + ask + reply, idle, Thinking, "thinking..."},
      {started + ask + complete, idle, Waiting, "waiting for input"},
      {started + custom_call(1), idle, Executing, "exec run()"},
      {RUNNING_COMMAND, idle, Executing, "exec_command serve"},
      {started + RUNNING_COMMAND + ask + event_record("turn_aborted"), idle, Waiting,
       "waiting for input"},
      {started + RUNNING_COMMAND + complete, idle, Waiting, "waiting for input"},
      {started + RUNNING_COMMAND, resumed, Waiting, "waiting for input"},
      {started + RUNNING_COMMAND + event_record("task_started", 9), resumed, Thinking,
       "thinking..."},
      {started + complete, exec, Done, "finished"},
      {complete + started, exec, Thinking, "thinking..."},
      {"", {.pid = 20, .cli_process = true}, Executing, "thinking..."},
      {"", {.pid = 20}, Waiting, "waiting for input"},
      {"", {.pid = 10, .served = {21}}, Executing, "thinking..."},
      {ask, {}, Unknown, "unknown"},
  };
  for (const auto& [records, process, status, task] : cases) {
    const AgentSession session = build_codex_session(parse(records), process, snapshot);
    EXPECT_EQ(session.status, status) << records;
    EXPECT_THAT(session.tasks, ElementsAre(task)) << records;
  }
}

}  // namespace
}  // namespace orvex::test
