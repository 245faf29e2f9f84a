#include "collector/opencode/sessions.h"

#include <gmock/gmock.h>

#include "collector/terminals.h"
#include "support/processes.h"

namespace orvex::test {
namespace {

constexpr Pid PID = 5'000'001;

std::vector<AgentSession> collect(const OpenCodeRow& row, const ProcessSnapshot& snapshot) {
  SessionPairs pairs;
  return collect_opencode_sessions({row}, find_opencode_terminals(snapshot), pairs, snapshot);
}

TEST(OpenCodeSessions, NeitherALauncherNorALanguageServerIsATerminal) {
  const auto terminals = find_opencode_terminals(
      snapshot_of({{.command = "node /bin/opencode -c", .pid = PID},
                   {.command = "/lib/.opencode --session=a", .pid = PID + 1, .ppid = PID},
                   {.command = "/lib/.opencode x server", .pid = PID + 2, .ppid = PID + 1},
                   {.command = "opencode -s a --fork", .pid = PID + 3},
                   {.command = "grep opencode", .pid = PID + 4}}));
  ASSERT_EQ(terminals.size(), 2U);
  EXPECT_EQ(std::pair(terminals[0].pid, terminals[0].named_id),
            std::pair(PID + 1, std::string("a")));
  EXPECT_EQ(terminals[1].named_id, "");
}

TEST(OpenCodeSessions, AnOpenTurnGoesBeforeLaterWorkOnlyWhileItsCommandRuns) {
  const std::vector<OpenCodeRow> rows = {
      {.id = "later", .directory = "/w", .time_created = 2, .time_updated = 90'000},
      {.id = "open",
       .directory = "/w",
       .time_created = 1,
       .time_updated = 50'000,
       .turn_open = true}};
  for (const Pid parent : {PID, Pid{1}}) {
    const ProcessSnapshot snapshot = snapshot_of(
        {{.command = "opencode /w", .pid = PID}, {"make", 0, 0, PID + 1, parent, 51'000}});
    SessionPairs pairs;
    const auto sessions =
        collect_opencode_sessions(rows, find_opencode_terminals(snapshot), pairs, snapshot);
    EXPECT_EQ(sessions.at(0).session_id, parent == PID ? "open" : "later");
  }
}

TEST(OpenCodeSessions, ThePlaceholderIsNoTitle) {
  const ProcessSnapshot snapshot = snapshot_of({{.command = "opencode /w", .pid = PID}});
  const OpenCodeRow row{"a", "New session - 2026-03-05T12:00:00.000Z", "/w"};
  EXPECT_EQ(collect(row, snapshot).at(0).first_prompt, "");
  EXPECT_EQ(collect({"a", "Fix it", "/w"}, snapshot).at(0).first_prompt, "Fix it");
}

TEST(OpenCodeSessions, TheNewestMessageDecidesTheStatusWhereItIsKnown) {
  struct Case {
    std::optional<bool> turn_open;
    std::uint64_t updated_ms_ago;
    double own_cpu, child_cpu;
    bool thinking;
  };
  const std::vector<Case> cases = {
      {true, 50'000, 0, 0, true},  {false, 0, 9, 0, false},    {false, 0, 0, 9, true},
      {true, 61'000, 0, 0, false},  // left open before this process started
      {{}, 10'000, 0, 0, true},    {{}, 40'000, 1.5, 0, true}, {{}, 40'000, 0.5, 0, false}};
  for (const Case& each : cases) {
    const ProcessSnapshot snapshot =
        snapshot_of({{"opencode /w", 0, each.own_cpu, PID, 1, NOON.unix_ms - 60'000},
                     {"make", 0, each.child_cpu, PID + 1, PID}});
    const auto sessions = collect({.id = "a",
                                   .directory = "/w",
                                   .time_updated = NOON.unix_ms - each.updated_ms_ago,
                                   .turn_open = each.turn_open},
                                  snapshot);
    EXPECT_EQ(sessions.at(0).status == SessionStatus::Thinking, each.thinking) << &each - &cases[0];
  }
}

}  // namespace
}  // namespace orvex::test
