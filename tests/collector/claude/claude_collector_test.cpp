#include "collector/claude/claude_collector.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "collector/claude/context_window.h"
#include "platform/processes.h"
#include "support/claude_files.h"
#include "support/processes.h"
#include "support/scoped_env.h"
#include "support/token_counts.h"

namespace orvex::test {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

constexpr Pid PID = 5'000'001;
constexpr Pid NEIGHBOUR = 5'000'002;

class ClaudeCollectorTest : public testing::Test {
 protected:
  std::vector<AgentSession> collect() { return collector.collect(snapshot_of(processes)); }

  AgentSession collect_one() {
    for (const AgentSession& found : collect()) {
      if (found.pid == PID) return found;
    }
    ADD_FAILURE() << "no session";
    return {};
  }

  void write_transcript(const std::string& id, std::int64_t ms_after_start) {
    const std::string path = ClaudeSession{.id = id}.transcript();
    home.write(path, prompt_record(id));
    home.set_mtime(path, session.started_at_ms + ms_after_start);
  }

  TempFolder home;
  ClaudeCollector collector{{home.path("extra"), home.path(".claude-work")}, home.user_folders()};
  ClaudeSession session{.pid = PID};
  std::vector<ProcessInfo> processes = {{.command = "claude", .mem_kb = 3000, .pid = PID}};
};

TEST_F(ClaudeCollectorTest, OnlyALiveClaudeThatIsNotOursHasASession) {
  session.write(home);
  EXPECT_EQ(collect_one().mem_mb, 2U);
  processes[0].ppid = platform::own_pid();
  EXPECT_THAT(collect(), IsEmpty());
  processes[0] = {.command = "vim notes claude", .pid = PID};
  EXPECT_THAT(collect(), IsEmpty());
}

TEST_F(ClaudeCollectorTest, AnotherMonitorsTitleRequestIsNoSession) {
  session.cwd = home.make_folder(".cache/orvex");
  ClaudeSession{.pid = NEIGHBOUR, .id = "other", .cwd = home.make_folder("orvex")}.write(home);
  session.write(home);
  processes.push_back({.command = "claude", .pid = NEIGHBOUR});
  EXPECT_THAT(collect(), ElementsAre(testing::Field(&AgentSession::pid, NEIGHBOUR)));
}

TEST_F(ClaudeCollectorTest, EachProcessOfAResumedSessionHasItsRowAndOnlyItsOwnWork) {
  session.write(home, assistant_record({tool_block("Bash", "command", "make"), 1}));
  ClaudeSession{.pid = NEIGHBOUR, .started_at_ms = session.started_at_ms + 5000}.write(home);
  processes.push_back({.command = "claude", .pid = NEIGHBOUR});
  const auto statuses = [&] {
    std::map<Pid, SessionStatus> by_pid;
    for (const AgentSession& found : collect()) by_pid[found.pid] = found.status;
    return by_pid;
  };
  using enum SessionStatus;
  using testing::Pair;
  EXPECT_THAT(statuses(), ElementsAre(Pair(PID, Executing), Pair(NEIGHBOUR, Waiting)));
  home.append(session.transcript(), tool_result_record(2) + prompt_record("before the resume", 3));
  EXPECT_THAT(statuses(), ElementsAre(Pair(PID, Executing), Pair(NEIGHBOUR, Waiting)));
  processes[1].started_at_ms = session.started_at_ms + 3500;
  home.append(session.transcript(), prompt_record("its argument, older than its session file", 4));
  EXPECT_THAT(statuses(), ElementsAre(Pair(PID, Executing), Pair(NEIGHBOUR, Thinking)));
}

TEST_F(ClaudeCollectorTest, StatusComesFromChildrenThenTheAgentThenTheTranscript) {
  const std::string asked = prompt_record("hi", 1);
  const std::string answered = asked + assistant_record({text_block("hello")});
  const std::string running = asked + assistant_record({tool_block("Bash", "command", "make")});
  struct Case {
    std::string records, file_status;
    double child_cpu;
    SessionStatus status;
    std::string task;
  };
  using enum SessionStatus;
  const std::vector<Case> cases = {{answered, "", 0, Waiting, "waiting for input"},
                                   {asked, "", 0, Thinking, "thinking..."},
                                   {running, "", 0, Executing, "Bash make"},
                                   {answered, "", 50, Executing, "thinking..."},
                                   {running, "idle", 0, Waiting, "waiting for input"},
                                   {asked, "shell", 0, Waiting, "waiting for input"},
                                   {running, "waiting", 0, Waiting, "Bash make"},
                                   {answered, "idle", 50, Executing, "thinking..."},
                                   {answered, "busy", 0, Thinking, "thinking..."},
                                   {running, "busy", 0, Executing, "Bash make"},
                                   {asked, "novel", 0, Thinking, "thinking..."}};
  processes.push_back({.command = "make", .pid = NEIGHBOUR, .ppid = PID});
  for (const Case& each : cases) {
    session.status = each.file_status;
    session.write(home, each.records);
    processes[1].cpu_percent = each.child_cpu;
    const AgentSession found = collect_one();
    EXPECT_EQ(found.status, each.status) << each.file_status << each.records;
    EXPECT_THAT(found.tasks, ElementsAre(each.task));
  }
}

TEST(ClaudeContextWindow, FollowsTheModelsVersionOrASettingThatNamesIt) {
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {"claude-opus-4-7", "", true},
      {"claude-opus-5", "", true},
      {"claude-novel-10-1", "", true},
      {"us.anthropic.claude-opus-4-7-v1:0", "", true},
      {"claude-sonnet-4-6[1m]", "", true},
      {"claude-opus-4-6", "opus", false},
      {"claude-sonnet-4-20250514", "", false},
      {"claude-3-7-sonnet-20250219", "", false},
      {"anthropic/claude-opus-4.7", "", true},
      {"claude-opus-4-7@20260101", "", true},
      {"other-5", "", false},
      {"my-gateway-model", "sonnet[1m]", true},
      {"claude-sonnet-4-5", "us.anthropic.claude-sonnet-4-5-v1:0[1m]", true},
      {"claude-opus-4-6", "opus[1m]", true},
      {"claude-sonnet-4-6", "opus[1m]", false},
      {"claude-sonnet-4-6", "opusplan[1m]", true},
      {"claude-opus-4-6", "claude-opus-4-6[1m]", true},
      {"claude-opus-4-5", "claude-opus-4-6[1m]", false}};
  for (const auto& [model, configured, large] : cases) {
    EXPECT_EQ(claude_context_window(model, {configured}, 200'000), large ? 1'000'000U : 200'000U)
        << model << ' ' << configured;
  }
  EXPECT_EQ(claude_context_window("other-5", {}, 200'001), 1'000'000U);
  EXPECT_EQ(claude_context_window("claude-opus-5", {.disable_large_window = "1"}, 0), 200'000U);
}

TEST_F(ClaudeCollectorTest, TheNearestSettingsFillInWhatTheTranscriptDoesNotTell) {
  session.cwd = home.path("shop");
  session.config_dir = ".claude-work";
  session.write(home);
  home.write(".claude/settings.json", R"({"model":"opus[1m]","effortLevel":"high"})");
  EXPECT_EQ(collect_one().context_window, 1'000'000U);
  EXPECT_EQ(collect_one().effort, "high");
  home.write(".claude-work/settings.json", R"({"effortLevel":"medium"})");
  EXPECT_EQ(collect_one().effort, "medium");
  home.write("shop/.claude/settings.local.json", R"({"model":"  ","effortLevel":" low "})");
  EXPECT_EQ(collect_one().effort, "low");

  session.write(home,
                assistant_record({.input = 200'000, .model = "claude-opus-4-6", .effort = "max"}));
  EXPECT_EQ(collect_one().effort, "max");
  EXPECT_EQ(collect_one().context_percent, 20.0);
  const ScopedEnv model("CLAUDE_CODE_MODEL", "opus");
  EXPECT_EQ(collect_one().context_percent, 100.0);
  processes[0].command = "claude --resume x --model claude-opus-4-6[1m]";
  EXPECT_EQ(collect_one().context_percent, 20.0) << "the command line outranks the settings";
}

TEST_F(ClaudeCollectorTest, AContextThatNoRequestCouldHoldIsNone) {
  for (const auto& [parts, context, percent] : WRITTEN_CONTEXTS) {
    session.id = fmt::format("context-{}", context);
    const auto [input, cache_read, cache_create] = parts;
    session.write(home, assistant_record({.id = "m1", .input = 1000}) +
                            assistant_record({.id = "m2",
                                              .input = input,
                                              .cache_read = cache_read,
                                              .cache_create = cache_create}));
    const AgentSession found = collect_one();
    // Only a context that counts tells of a larger window.
    EXPECT_EQ(found.context_window, context != 0 ? 1'000'000U : 200'000U) << context;
    EXPECT_EQ(found.context_percent, percent) << context;
    EXPECT_THAT(found.context_history, ElementsAre(1000, context));
  }
}

TEST_F(ClaudeCollectorTest, AnOlderVersionMovesOnToTheNewestTranscriptThatCanBeItsOwn) {
  session.write(home);
  write_transcript("before-start", -6000);
  EXPECT_EQ(collect_one().session_id, session.id);
  write_transcript(session.id, 1000);
  write_transcript("after-clear", 2000);
  EXPECT_EQ(collect_one().first_prompt, "after-clear");

  session.status = "idle";
  session.write(home);
  EXPECT_EQ(collect_one().session_id, session.id) << "a newer version keeps its id current";

  session.status = "";
  session.write(home);
  processes.push_back({.command = "claude", .pid = NEIGHBOUR});
  ClaudeSession{.pid = NEIGHBOUR, .id = "other"}.write(home);
  EXPECT_EQ(collect_one().session_id, session.id) << "it may be the neighbour's";
}

/// Claude Code keeps the transcripts of several folders in one project folder, when their names
/// differ only where it writes "-".
TEST_F(ClaudeCollectorTest, ANewTranscriptMayBeThatOfANeighbourInAnotherFolderOfItsProject) {
  session.write(home);
  write_transcript(session.id, 1000);
  write_transcript("after-clear", 2000);
  processes.push_back({.command = "claude", .pid = NEIGHBOUR});
  for (const std::string cwd : {"/work-shop", "/work_shop", "/work shop"}) {
    const ClaudeSession neighbour{.pid = NEIGHBOUR, .id = "other", .cwd = cwd};
    neighbour.write(home);
    home.write(session.project_folder() + "/other.jsonl", prompt_record("other"));
    EXPECT_EQ(collect_one().session_id, session.id) << cwd;
  }
}

TEST_F(ClaudeCollectorTest, AFolderListedAtASettledTimeIsTrustedOnlyUntilItChanges) {
  // A folder's time moves as its entries do, but not as its files grow.
  const auto date_folder = [&](std::uint64_t ms_before_now) {
    home.set_mtime(session.project_folder(), NOON.unix_ms - ms_before_now);
  };
  session.write(home);
  write_transcript("ended", -60'000);
  write_transcript(session.id, 1000);
  date_folder(60'000);
  EXPECT_EQ(collect_one().session_id, session.id);
  write_transcript("after-clear", 2000);
  date_folder(500);
  EXPECT_EQ(collect_one().session_id, "after-clear");
  write_transcript("cleared-again", 3000);
  date_folder(500);
  EXPECT_EQ(collect_one().session_id, "cleared-again") << "within the second of the last listing";

  session.id = "ended";
  session.write(home);
  date_folder(60'000);
  EXPECT_EQ(collect_one().session_id, "cleared-again");
  home.append(ClaudeSession{.id = "ended"}.transcript(), prompt_record("resumed"));
  home.set_mtime(ClaudeSession{.id = "ended"}.transcript(), session.started_at_ms + 4000);
  EXPECT_EQ(collect_one().session_id, "ended") << "an old transcript taken up again is named";
  home.set_mtime(ClaudeSession{.id = "after-clear"}.transcript(), session.started_at_ms + 5000);
  EXPECT_EQ(collect_one().session_id, "after-clear") << "a recent one is watched";
}

TEST_F(ClaudeCollectorTest, ATranscriptThatAppearsAfterTheFirstPromptIsFound) {
  // Claude Code names this project folder "-work-my-shop", where we would keep the space.
  session.cwd = "/work/my shop";
  session.write(home);
  home.write(".claude/projects/-work-other/ended.jsonl", prompt_record("another project's"));
  home.write(".claude/projects/-work-my-shop/ended.jsonl", prompt_record("an ended session's"));
  home.set_mtime(".claude/projects/-work-my-shop/ended.jsonl", NOON.unix_ms - 60'000);
  const auto date_projects = [&] { home.set_mtime(".claude/projects", NOON.unix_ms - 60'000); };
  date_projects();
  EXPECT_EQ(collect_one().first_prompt, "");

  home.write(".claude/projects/-work-my-shop/session-1.jsonl", prompt_record("first"));
  EXPECT_EQ(collect_one().first_prompt, "first");
  home.remove(".claude/projects/-work-my-shop/session-1.jsonl");
  home.write(".claude/projects/moved/session-1.jsonl", prompt_record("moved"));
  date_projects();
  EXPECT_EQ(collect_one().first_prompt, "moved");
}

TEST_F(ClaudeCollectorTest, TheTranscriptIsFoundInAnyProjectButNeverOutside) {
  session.write(home);
  home.write(".claude/projects/renamed/session-1.jsonl", prompt_record("found"));
  EXPECT_EQ(collect_one().first_prompt, "found");

  home.write("private.jsonl", prompt_record("private"));
  session.id = "../../../private";
  session.write(home);
  EXPECT_EQ(collect_one().first_prompt, "");
}

TEST_F(ClaudeCollectorTest, SubagentsAndMemoryAreReadBesideTheTranscript) {
  session.write(home, prompt_record("hi"));
  const std::string folder = session.project_folder() + "/session-1/subagents/";
  const std::string response = assistant_record({.id = "m1", .input = 100, .output = 1});
  home.write(
      folder + "a.meta.json",
      R"({"description":"Use ghp_0123456789abcdefghijklmnopqrstuvwxyz to look at all the sources"})");
  home.write(folder + "a.jsonl", response);
  home.set_mtime(folder + "a.jsonl", NOON.unix_ms - 31'000);
  home.write(folder + "b.meta.json", "{}");
  home.write(folder + "c.meta.json", "{");
  home.write(session.project_folder() + "/memory/MEMORY.md", "one\ntwo\nthree");
  home.make_folder(session.project_folder() + "/memory/folder");

  const AgentSession found = collect_one();
  EXPECT_THAT(found.subagents,
              UnorderedElementsAre(FieldsAre("Use [REDACTED] to look at all…", "done", 101),
                                   FieldsAre("agent", "done", 0)));
  EXPECT_EQ(std::pair(found.memory_files, found.memory_lines), std::pair(1U, 3U));

  home.append(folder + "a.jsonl", assistant_record({.id = "m1", .input = 100, .output = 9}));
  home.set_mtime(folder + "a.jsonl", NOON.unix_ms - 29'000);
  EXPECT_THAT(collect_one().subagents, testing::Contains(FieldsAre(testing::_, "working", 109)));
}

TEST_F(ClaudeCollectorTest, ASubagentWorksUntilItsTurnEndsOrItsProcessDoes) {
  const std::string block = tool_block("Bash", "command", "make");
  const std::string called = assistant_record({block + "," + block, 6}) + tool_result_record(7);
  const std::string ended = called + assistant_record({.stop_reason = "end_turn"});
  struct Case {
    std::string meta, records;
    std::uint64_t silent_secs;
    std::string status;
  };
  const std::vector<Case> cases = {
      {"{}", called, 600, "working"},
      {"{}", called + tool_result_record(8), 600, "done"},
      {"{}", assistant_record({block, 4}), 600, "done"},
      {R"({"finished":true})", called, 1, "done"},
      {"{}", ended, 1, "done"},
      {"{}", ended + prompt_record("one more thing"), 1, "working"},
      {"{}", called + synthetic_record("API Error"), 1, "done"},
      {"{}", called + prompt_record("[Request interrupted by user for tool use]"), 1, "done"}};
  session.started_at_ms += 5000;
  session.write(home, prompt_record("hi"));
  const std::string stem = session.project_folder() + "/session-1/subagents/a";
  for (const Case& each : cases) {
    home.write(stem + ".meta.json", each.meta);
    home.write(stem + ".jsonl", each.records);
    home.set_mtime(stem + ".jsonl", NOON.unix_ms - each.silent_secs * 1000);
    EXPECT_EQ(collect_one().subagents.at(0).status, each.status) << each.meta << each.records;
  }

  session.status = "idle";
  session.write(home);
  home.write(stem + ".jsonl", called);
  home.set_mtime(stem + ".jsonl", NOON.unix_ms - 600'000);
  const Now later{.unix_ms = NOON.unix_ms + 60'000};
  const auto snapshot = snapshot_of({{.command = "claude", .pid = session.pid}}, later);
  EXPECT_EQ(collector.collect(snapshot).at(0).subagents.at(0).status, "done");
}

TEST_F(ClaudeCollectorTest, EveryConfigurationFolderIsReadOnce) {
  for (const char* name : {".claude-work", "extra", ".claudette"}) {
    session.config_dir = name;
    session.write(home);
  }
  home.make_folder(".claude-old/sessions");
  const ScopedEnv named("CLAUDE_CONFIG_DIR", home.make_folder("named"));
  EXPECT_THAT(collect(), ElementsAre(testing::Field(&AgentSession::config_root, "~/.claude-work")));
  EXPECT_THAT(collector.config_dirs(), ElementsAre(home.path(".claude"), home.path(".claude-work"),
                                                   home.path("extra"), home.path("named")));

  const auto around = config_dirs_around(home.path(".claudette/projects/a/b"));
  ASSERT_EQ(around.size(), 1U);
  EXPECT_EQ(around[0].root(), home.path(".claudette"));
}

TEST_F(ClaudeCollectorTest, AFileLeftByAnEndedProcessBelongsToNoNewerOneOfItsPid) {
  // The process started at noon, which is now; its own file is in another folder.
  const std::uint64_t start_ms = session.started_at_ms;
  processes[0].started_at_ms = start_ms;
  ClaudeSession{
      .pid = PID, .id = "live", .started_at_ms = start_ms + 2000, .config_dir = ".claude-work"}
      .write(home);
  const auto ids = [&] {
    std::vector<std::string> found;
    for (const AgentSession& each : collect()) found.push_back(each.session_id);
    return found;
  };
  const std::string left = R"({"pid":5000001,"sessionId":"left","cwd":"/work/shop","startedAt":)";
  struct Case {
    std::string name;
    std::uint64_t started_at_ms;
    std::string owner;
  };
  const std::vector<Case> cases = {{"5000001.json", start_ms - 3 * 86'400'000, "live"},
                                   {"5000001.json", start_ms - 9000, "live"},
                                   {"5000001.json", start_ms + 1000, "live"},
                                   {"5000001.json", start_ms + 5000, "left"},
                                   {"5000001.json", start_ms + 60'000, "live"},
                                   {"5000001.json", start_ms + 3'600'000, "live"},
                                   {"5000002.json", start_ms + 5000, "live"}};
  for (std::uint64_t written_ms = NOON.unix_ms; const auto& [name, started_at_ms, owner] : cases) {
    home.remove(".claude/sessions");
    home.write(".claude/sessions/" + name, left + std::to_string(started_at_ms) + "}");
    // Some systems keep a file's time in whole seconds.
    home.set_mtime(".claude/sessions/" + name, written_ms += 2000);
    EXPECT_THAT(ids(), ElementsAre(owner)) << name << " " << started_at_ms;
  }
}

TEST_F(ClaudeCollectorTest, ASessionFileIsReadAgainOnlyOnceItHasChanged) {
  const auto id_after = [&](const std::string& id, std::uint64_t mtime_ms) {
    ClaudeSession{.pid = PID, .id = id}.write(home);
    home.set_mtime(".claude/sessions/5000001.json", mtime_ms);
    return collect_one().session_id;
  };
  EXPECT_EQ(id_after("one", NOON.unix_ms), "one");
  EXPECT_EQ(id_after("two", NOON.unix_ms), "one") << "same size and time";
  EXPECT_EQ(id_after("two", NOON.unix_ms + 2000), "two")
      << "a second later, as some systems keep it";
}

TEST(SessionFile, NeedsEachFieldOnceAndOfItsType) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {R"({"pid":1,"sessionId":"s","cwd":"/","startedAt":2,"more":[]})", true},
      {R"([1,"s","/",2])", true},
      {R"([1,"s","/",2,3])", false},
      {R"({"pid":1,"sessionId":"s","startedAt":2})", false},
      {R"({"pid":1,"pid":1,"sessionId":"s","cwd":"/","startedAt":2})", false},
      {R"({"pid":4294967297,"sessionId":"s","cwd":"/","startedAt":2})", false},
      {R"({"pid":1,"sessionId":"s","cwd":"/","startedAt":2.0})", false}};
  json::Parser parser;
  for (const auto& [text, reads] : cases) {
    EXPECT_EQ(parse_session_file(parser.parse(text)).has_value(), reads) << text;
  }
}

}  // namespace
}  // namespace orvex::test
