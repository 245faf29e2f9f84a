#include "collector/codex/codex_collector.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "support/codex_files.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "support/wait.h"

namespace orvex::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::UnorderedElementsAre;

constexpr Pid PID = 5'000'000;
const ProcessInfo APP_SERVER{.command = "codex app-server", .pid = PID};

class CodexCollectorTest : public testing::Test {
 protected:
  /// `name` starts with the day of the month.
  Path write(const std::string& name, const std::string& records, std::uint64_t age_ms = 0) {
    const std::string relative = ".codex/sessions/2026/03/" + name;
    home.write(relative, records);
    home.set_mtime(relative, NOON.unix_ms - age_ms);
    return home.path(relative);
  }

  static std::string desktop(const std::string& id) {
    return meta_record({.id = id, .originator = "Codex Desktop"});
  }

  std::map<std::string, Pid> pids(const ProcessSnapshot& snapshot) {
    std::map<std::string, Pid> found;
    for (const AgentSession& session : collector.collect(snapshot)) {
      EXPECT_TRUE(found.emplace(session.session_id, session.pid).second) << "listed twice";
    }
    return found;
  }

  std::optional<double> quota_after_tick() {
    collector.collect(snapshot_of({}, {.unix_ms = NOON.unix_ms + 100'000}));
    return collector.rate_limit().value_or(RateLimitInfo{}).five_hour_pct;
  }

  TempFolder home;
  CodexCollector collector{home.user_folders()};
};

TEST_F(CodexCollectorTest, OnlyATerminalIsASessionAndAPromptDoesNotDisguiseIt) {
  write("05/rollout-a.jsonl", meta_record({}) + event_record("task_complete"));
  write("05/rollout-b.jsonl", meta_record({.id = "spare"}), 1000);
  const auto sessions = collector.collect(
      snapshot_of({{.command = "node /bin/codex.js", .pid = PID},
                   {.command = "codex -m exec why grep the app-server",
                    .mem_kb = 3000,
                    .pid = PID + 1,
                    .ppid = PID},
                   {.command = "codex app-server", .pid = PID + 2, .ppid = PID + 1},
                   {.command = "helper", .pid = PID + 3, .ppid = PID + 2},
                   {.command = "grep codex", .pid = PID + 4}}));

  ASSERT_EQ(sessions.size(), 1U);
  EXPECT_EQ(sessions[0].pid, PID + 1);
  EXPECT_EQ(sessions[0].status, SessionStatus::Waiting);
  EXPECT_EQ(sessions[0].mem_mb, 2U);
  EXPECT_EQ(sessions[0].config_root, "~/.codex");
  EXPECT_THAT(sessions[0].children, IsEmpty());
}

TEST_F(CodexCollectorTest, OtherKindsOfRolloutAreRuledOutByTheirFirstRecord) {
  // Read on, each would pass for a terminal's.
  const std::string rest = meta_record({.more = R"(,"source":"cli")"});
  write("05/rollout-desktop.jsonl", desktop("desktop") + rest, 1'800'000);
  int number = 0;
  for (const std::string source : {R"("mcp")", R"("exec")", R"({"subagent":"review"})"}) {
    write("05/rollout-" + std::to_string(++number) + ".jsonl",
          meta_record({.more = R"(,"source":)" + source}) + rest);
  }
  EXPECT_THAT(pids(snapshot_of({{.command = "codex", .pid = PID}})), IsEmpty());
}

TEST_F(CodexCollectorTest, AnEarlierDaysSessionIsFoundByItsIdOrKeptPastMidnight) {
  write("01/rollout-2026-old.jsonl", meta_record({.id = "old"}));
  write("05/rollout-a.jsonl", meta_record({}));
  const std::vector<ProcessInfo> terminals = {{.command = "codex resume old", .pid = PID},
                                              {.command = "codex fork old", .pid = PID + 1}};
  // The search of the whole tree runs on another thread, and reports a tick later at best.
  EXPECT_TRUE(eventually([&] { return pids(snapshot_of(terminals)).contains("old"); }));
  for (const Now now : {NOON, Now{.unix_ms = NOON.unix_ms + 86'400'000}}) {
    EXPECT_THAT(pids(snapshot_of(terminals, now)),
                ElementsAre(Pair("old", PID), Pair("thread-1", PID + 1)));
  }
}

TEST_F(CodexCollectorTest, AnIdNotFoundIsSearchedForAgainLater) {
  write("02/rollout-2026-other.jsonl", meta_record({.id = "other"}));
  const std::vector<ProcessInfo> terminals = {{.command = "codex resume late", .pid = PID}};
  EXPECT_THAT(pids(snapshot_of(terminals)), IsEmpty());
  write("01/rollout-2026-late.jsonl", meta_record({.id = "late"}));
  const Now later{.unix_ms = NOON.unix_ms + 61'000, .steady_ms = NOON.steady_ms + 61'000};
  EXPECT_TRUE(eventually([&] { return pids(snapshot_of(terminals, later)).contains("late"); }));
}

TEST_F(CodexCollectorTest, TodayIsTheLocalDate) {
  write("06/rollout-a.jsonl", meta_record({}));
  const ProcessInfo terminal{.command = "codex", .pid = PID};
  EXPECT_THAT(pids(snapshot_of({terminal})), IsEmpty());
  EXPECT_THAT(
      pids(snapshot_of({terminal}, {.unix_ms = NOON.unix_ms, .utc_offset_secs = 13 * 3600})),
      ElementsAre(Pair("thread-1", PID)));
}

TEST_F(CodexCollectorTest, RecentDesktopSessionsOfAnyDayAreListedWhileAnAppServerRuns) {
  write("05/rollout-today.jsonl", desktop("today"), 1'799'000);
  write("05/rollout-stale.jsonl", desktop("stale"), 1'800'000);
  write("05/rollout-cli.jsonl", meta_record({}));
  write("01/rollout-earlier.jsonl", desktop("earlier"));
  EXPECT_THAT(pids(snapshot_of({})), IsEmpty());

  ProcessSnapshot snapshot = snapshot_of({APP_SERVER});
  snapshot.app_server_rollouts[PID] = {write("02/rollout-owned.jsonl", desktop("owned"))};
  snapshot.mcp_rollout_paths = {write("05/rollout-mcp.jsonl", desktop("mcp"))};
  EXPECT_THAT(pids(snapshot), UnorderedElementsAre(Pair("today", 0), Pair("owned", PID)));
  EXPECT_TRUE(eventually([&] { return pids(snapshot).contains("earlier"); }));
  EXPECT_EQ(pids(snapshot).size(), 3U);
}

TEST_F(CodexCollectorTest, AnUnchangedRolloutIsNotReadAgain) {
  write("05/rollout-a.jsonl", desktop("one"));
  EXPECT_TRUE(pids(snapshot_of({APP_SERVER})).contains("one"));
  write("05/rollout-a.jsonl", desktop("two"));
  EXPECT_TRUE(pids(snapshot_of({APP_SERVER})).contains("one")) << "same size and time";
}

TEST_F(CodexCollectorTest, ANewRolloutIsFoundAtTheNextTickThoughTheFoldersTimeIsCoarse) {
  const std::string today = ".codex/sessions/2026/03/05";
  write("05/notes.jsonl", "");
  home.set_mtime(today, NOON.unix_ms - 1000);
  const std::vector<ProcessInfo> terminal = {{.command = "codex", .pid = PID}};
  EXPECT_THAT(pids(snapshot_of(terminal)), IsEmpty());
  write("05/rollout-a.jsonl", meta_record({}));
  // As a clock of whole seconds would leave it.
  home.set_mtime(today, NOON.unix_ms - 1000);
  EXPECT_THAT(pids(snapshot_of(terminal)), ElementsAre(Pair("thread-1", PID)));
}

TEST_F(CodexCollectorTest, ARolloutWhoseFirstRecordComesLateIsFoundInAFolderThatStaysTheSame) {
  const std::string today = ".codex/sessions/2026/03/05";
  const std::vector<ProcessInfo> terminal = {{.command = "codex", .pid = PID}};
  write("05/rollout-late.jsonl", "", 60'000);
  // Newer, so that it is not looked at as one of the newest files.
  for (int number = 0; number < 5; ++number) write(fmt::format("05/newer{}.jsonl", number), "");
  home.set_mtime(today, NOON.unix_ms - 10'000);
  EXPECT_THAT(pids(snapshot_of(terminal)), IsEmpty());
  write("05/rollout-late.jsonl", meta_record({.id = "late"}), 50'000);
  EXPECT_THAT(pids(snapshot_of(terminal)), ElementsAre(Pair("late", PID)));
}

TEST_F(CodexCollectorTest, ARolloutRuledOutIsReadAgainOnceItHasChangedOrAnotherTerminalComes) {
  const auto rollout = [](const std::string& id, std::string_view source) {
    return meta_record({.id = id, .more = fmt::format(R"(,"source":"{}")", source)});
  };
  constexpr std::uint64_t hour_ms = 3'600'000;
  const ProcessInfo exec{.command = "codex exec it", .pid = PID};
  const ProcessInfo terminal{.command = "codex", .pid = PID + 1};
  // The newest files are looked at whatever they hold.
  for (int number = 0; number < 5; ++number) write(fmt::format("05/newer{}.jsonl", number), "");
  write("05/rollout-b.jsonl", rollout("b", "cli"), hour_ms);
  EXPECT_THAT(pids(snapshot_of({exec})), IsEmpty());
  EXPECT_THAT(pids(snapshot_of({exec, terminal})), ElementsAre(Pair("b", PID + 1)));

  home.remove(".codex/sessions/2026/03/05/rollout-b.jsonl");
  write("05/rollout-c.jsonl", rollout("c", "exec"), hour_ms);
  EXPECT_THAT(pids(snapshot_of({terminal})), IsEmpty());
  write("05/rollout-c.jsonl", rollout("c", "mine"), hour_ms);
  write("05/notes.jsonl", "");
  EXPECT_THAT(pids(snapshot_of({terminal})), IsEmpty()) << "same size and time";
  write("05/rollout-c.jsonl", rollout("c", "yours"), hour_ms);
  home.remove(".codex/sessions/2026/03/05/notes.jsonl");
  EXPECT_THAT(pids(snapshot_of({terminal})), ElementsAre(Pair("c", PID + 1)));
}

TEST_F(CodexCollectorTest, ATerminalHoldingNothingIsGivenTheNewestOfManySessionsThatItCouldOwn) {
  for (int number = 0; number < 8; ++number) {
    write(fmt::format("05/rollout-{}.jsonl", number), meta_record({.id = std::to_string(number)}),
          3'600'000 - number * 1000);
  }
  // Newer, so that none of them is looked at as one of the newest files.
  for (int number = 0; number < 5; ++number) write(fmt::format("05/newer{}.jsonl", number), "");
  const std::vector<ProcessInfo> terminal = {{.command = "codex", .pid = PID}};
  EXPECT_THAT(pids(snapshot_of(terminal)), ElementsAre(Pair("7", PID)));
  EXPECT_THAT(pids(snapshot_of(terminal)), ElementsAre(Pair("7", PID)));
}

TEST_F(CodexCollectorTest, TheNewestQuotaOfRecentFilesIsKeptAndNeverGivesWayToAnOlderOne) {
  EXPECT_EQ(quota_after_tick(), std::nullopt);
  write("05/rollout-a.jsonl", meta_record({}) + quota_record(10, 1));
  write("05/notes.jsonl", meta_record({}) + quota_record(20, 2), 200'000);
  write("05/rollout-stale.jsonl", meta_record({}) + quota_record(30, 3), 201'000);
  write("05/rollout-nameless.jsonl", quota_record(40, 4));
  EXPECT_EQ(quota_after_tick(), 20.0);

  home.remove(".codex/sessions/2026/03/05/notes.jsonl");
  EXPECT_EQ(quota_after_tick(), 20.0);
  write("05/rollout-b.jsonl", meta_record({}) + quota_record(50, 5));
  EXPECT_EQ(quota_after_tick(), 50.0);
}

}  // namespace
}  // namespace orvex::test
