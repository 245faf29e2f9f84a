#include "collector/opencode/sessions.h"

#include <gmock/gmock.h>

#include "support/processes.h"

namespace orvex::test {
namespace {

using testing::Pair;
using testing::UnorderedElementsAre;

constexpr Pid PID = 5'000'001;

/// Session ids with their pids, for processes that work in these folders.
std::map<std::string, Pid> pairs(const std::vector<OpenCodeRow>& rows,
                                 const std::vector<ProcessInfo>& table,
                                 const std::vector<Path>& folders) {
  const ProcessSnapshot snapshot = snapshot_of(table);
  std::vector<OpenCodeProcess> processes = find_opencode_processes(snapshot);
  for (OpenCodeProcess& process : processes) {
    process.working_folder = folders.at(process.info->pid - PID);
  }
  std::map<std::string, Pid> found;
  for (const AgentSession& session : collect_opencode_sessions(rows, {}, processes, snapshot)) {
    found[session.session_id] = session.pid;
  }
  return found;
}

TEST(OpenCodeSessions, TheNewestRowOfAFolderGetsTheProcessThatWorksThere) {
  const std::vector<OpenCodeRow> rows = {{.id = "root", .directory = "/"},
                                         {.id = "new", .directory = R"(C:\Work\)"},
                                         {.id = "old", .directory = R"(C:\Work\)"},
                                         {.id = "named", .directory = "/srv/wiki"},
                                         {.id = "searched", .directory = "/srv/blog"}};
  EXPECT_THAT(pairs(rows,
                    {{.command = "node /bin/opencode", .pid = PID},
                     {.command = "/lib/.opencode", .pid = PID + 1, .ppid = PID},
                     {.command = "opencode /srv/wiki", .pid = PID + 2},
                     {.command = "grep opencode", .pid = PID + 3}},
                    {"c:/work", "c:/work", "/", "/srv/blog"}),
              UnorderedElementsAre(Pair("new", PID + 1), Pair("named", PID + 2)));
}

TEST(OpenCodeSessions, SessionsInOneFolderDoNotSwapProcessesAsTheyAreUpdated) {
  std::vector<OpenCodeRow> rows = {{.id = "a", .directory = "/w", .time_created = 1},
                                   {.id = "b", .directory = "/w", .time_created = 2}};
  for (int round = 0; round < 2; ++round, std::swap(rows[0], rows[1])) {
    EXPECT_THAT(pairs(rows,
                      {{.command = "opencode", .pid = PID, .started_at_ms = 9},
                       {.command = "opencode", .pid = PID + 1, .started_at_ms = 8}},
                      {"/w", "/w"}),
                UnorderedElementsAre(Pair("a", PID + 1), Pair("b", PID)));
  }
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
      {true, 99'000, 0, 0, false},  // left open before this process started
      {{}, 10'000, 0, 0, true},    {{}, 40'000, 1.5, 0, true}, {{}, 40'000, 0.5, 0, false}};
  for (const Case& each : cases) {
    const ProcessSnapshot snapshot =
        snapshot_of({{"opencode /w", 0, each.own_cpu, PID, 1, NOON.unix_ms - 60'000},
                     {"make", 0, each.child_cpu, PID + 1, PID}});
    const auto sessions = collect_opencode_sessions(
        {{.id = "a", .directory = "/w", .time_updated = NOON.unix_ms - each.updated_ms_ago}},
        {{"a", {.turn_open = each.turn_open}}}, find_opencode_processes(snapshot), snapshot);
    EXPECT_EQ(sessions.at(0).status == SessionStatus::Thinking, each.thinking) << &each - &cases[0];
  }
}

}  // namespace
}  // namespace orvex::test
