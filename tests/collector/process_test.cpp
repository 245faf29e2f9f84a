#include "collector/process.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "base/text.h"
#include "collector/command_line.h"
#include "collector/git.h"
#include "collector/orphan_ports.h"
#include "collector/process_table.h"
#include "platform/path.h"
#include "support/processes.h"

namespace orvex {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

TEST(CommandLine, RecognisesAnAgentByItsFirstTwoWords) {
  const bool windows = contains(platform::path_separators(), "\\");
  const std::vector<std::pair<std::string, bool>> cases = {
      {"claude --resume", true},
      {R"("C:\Program Files\nodejs\node.exe" C:\x\claude.js --resume)", windows},
      {"/home/u/.local/share/claude/versions/2.1.87", true},
      {"Claude.exe", true},
      {"CLAUDE.EXE", false},
      {R"(node C:\npm\node_modules\@anthropic-ai\claude-code\cli.js)", windows},
      {R"(node C:/npm/node_modules/@anthropic-ai/claude-code/cli.js)", true},
      {"/usr/bin/python3.11 claude.py", true},
      {"/lib64/ld-linux-x86-64.so.2 /opt/claude", true},
      {"node /srv/app/cli.js", false},
      {"vim claude.js", false},
      {"less claude.py", false},
      {"sudo -E claude", false},
      {"/opt/codex/versions/1.0", false},
      {"claude-helper", false},
      {"", false}};
  for (const auto& [command, runs] : cases) {
    EXPECT_EQ(command_runs_agent(command, AgentCli::Claude), runs) << command;
  }
  EXPECT_FALSE(command_starts_with_agent("node codex.js", AgentCli::Codex));
  EXPECT_THAT(split_command_line(" a\"b c\"\u3000\"\" d\\ "), ElementsAre("ab c", "d\\"));
}

TEST(ProcessTree, IsWalkedDepthFirstAndSurvivesLoops) {
  const auto snapshot = test::snapshot_of({{.cpu_percent = 90, .pid = 10, .ppid = 1},
                                           {.cpu_percent = 5.0, .pid = 11, .ppid = 10},
                                           {.pid = 12, .ppid = 10},
                                           {.cpu_percent = 5.1, .pid = 13, .ppid = 12},
                                           {.pid = 20, .ppid = 21},
                                           {.pid = 21, .ppid = 20}});
  EXPECT_THAT(descendants(10, snapshot.children), ElementsAre(12, 13, 11));
  EXPECT_THAT(descendants(20, snapshot.children), ElementsAre(21));
  EXPECT_TRUE(has_busy_descendant({12, 13}, snapshot));
  EXPECT_FALSE(has_busy_descendant({11, 12}, snapshot));
  EXPECT_TRUE(descends_from(13, 10, snapshot.processes));
  EXPECT_FALSE(descends_from(10, 10, snapshot.processes));
  EXPECT_FALSE(descends_from(20, 10, snapshot.processes));
}

TEST(CpuMeter, SharesCoverTheTimeSinceTheLastUsableRead) {
  CpuMeter meter;
  const auto share = [&](std::uint64_t at_ms, std::uint64_t cpu_ms, std::uint64_t started = 1) {
    const platform::ProcessRecord record{.pid = 7, .cpu_time_ms = cpu_ms, .started_at_ms = started};
    return meter.measure({record}, {.steady_ms = at_ms}).at(7).cpu_percent;
  };
  EXPECT_EQ(share(1000, 5000), 0.0) << "nothing to compare with";
  EXPECT_EQ(share(3000, 5020), 1.0);
  EXPECT_EQ(share(3020, 5030), 1.0) << "one clock step in 20 ms is noise";
  EXPECT_EQ(share(5000, 6020), 50.0);
  EXPECT_EQ(share(7000, 500, 2), 25.0) << "a new process under the same pid";
}

TEST(Git, PorcelainCodesAreCounted) {
  EXPECT_THAT(count_porcelain_changes("?? a\nA  b\nAM c\r\n M d\nMM e\n D M\nR  f -> A\n\n"),
              FieldsAre(3, 2, "", false));
  for (const std::string heading :
       {"M.A", "M.A...origin/M.A [different]", "No commits yet on M.A"}) {
    EXPECT_THAT(count_porcelain_changes("## " + heading + '\n'), FieldsAre(0, 0, "M.A", false));
  }
}

TEST(OrphanPorts, LastFromTheSessionsEndUntilThePortCloses) {
  auto snapshot = test::snapshot_of({{.pid = 11}, {.pid = 12}});
  snapshot.listening_ports = {{11, {9000}}, {12, {3000}}};
  const AgentSession session{.project_name = "shop",
                             .children = {{11, "api", 0, 9000}, {12, "web", 0, 3000}}};
  OrphanTracker tracker;
  EXPECT_THAT(tracker.update({session}, snapshot), IsEmpty());
  EXPECT_THAT(tracker.update({}, snapshot), ElementsAre(FieldsAre(3000, 12, "web", "shop", 0),
                                                        FieldsAre(9000, 11, "api", "shop", 0)));

  snapshot.listening_ports[12] = {3001};
  EXPECT_THAT(tracker.update({}, snapshot), ElementsAre(FieldsAre(9000, 11, "api", "shop", 0)));
  EXPECT_THAT(tracker.remembered_pids(), ElementsAre(11));
  snapshot.processes[11].started_at_ms = 5;
  EXPECT_THAT(tracker.update({}, snapshot), IsEmpty()) << "another process took the pid";
}

TEST(OrphanPorts, AreNoneWhileTheirSessionsAgentLivesWhoeverTheirParent) {
  // 10 is an agent. 20 is an app-server, which serves the terminal 30 or a session without a pid,
  // and may have been started by that terminal; for 30 it ran the agent 50. The keeper is the
  // agent whose life keeps the server.
  struct Case {
    Pid session = 0;
    Pid runner = 0;
    Pid keeper = 0;
    Pid server_parent = 0;
  };
  const std::vector<Case> cases = {
      {10, 10, 10}, {30, 20, 30}, {30, 20, 30, 30}, {0, 20, 20}, {30, 50, 50}};
  for (const auto& [session, runner, keeper, server_parent] : cases) {
    auto snapshot =
        test::snapshot_of({{.command = "claude", .pid = 10},
                           {.command = "codex app-server", .pid = 20, .ppid = server_parent},
                           {.command = "codex", .pid = 30},
                           {.command = "claude", .pid = 50, .ppid = 20},
                           {.pid = 41, .ppid = runner},
                           {.pid = 42, .ppid = 41}});
    snapshot.listening_ports = {{42, {3000}}};
    OrphanTracker tracker;
    tracker.update({{.children = {{41, "npm"}, {42, "web", 0, 3000}}, .pid = session}}, snapshot);
    EXPECT_THAT(tracker.update({}, snapshot), IsEmpty()) << runner;

    // A shell that ran the server in the background has ended, and so has every other agent.
    auto left_behind = snapshot;
    left_behind.processes.erase(41);
    left_behind.processes[42].ppid = 1;
    for (const Pid agent : {10, 20, 30, 50}) {
      if (agent != keeper) left_behind.processes[agent].started_at_ms = 5;
    }
    EXPECT_THAT(tracker.update({}, left_behind), IsEmpty()) << runner;
    left_behind.processes[keeper].started_at_ms = 5;
    EXPECT_EQ(tracker.update({}, left_behind).size(), 1U) << "a reused pid " << runner;
  }
}

/// An agent that a session started, 12, is a session of its own, or one to come, or serves
/// others, or is another user's: the outer session 10 leaves behind only its dev server 14. What 12
/// runs, 13, is its own.
TEST(OrphanPorts, AreNeverAnAgentAndWhatANestedAgentRunsIsItsOwn) {
  struct Case {
    std::string command;
    bool has_row = false;
    PidKind pid_kind = PidKind::Own;
    std::set<Pid> others;
  };
  const std::vector<Case> cases = {{"opencode serve --port 4096", true, PidKind::Daemon},
                                   {"opencode serve --port 4096"},
                                   {"opencode web --port 4097"},
                                   {"claude", true},
                                   {"claude", false, PidKind::Own, {12}},
                                   {"codex", true},
                                   {"codex"},
                                   {"codex mcp-server"},
                                   {"node /usr/lib/node_modules/opencode-ai/bin/opencode"}};
  const auto orphan = [](Port port, Pid pid, std::string_view project) {
    return FieldsAre(port, pid, testing::_, project, 0);
  };
  for (const auto& [command, has_row, pid_kind, others] : cases) {
    for (const Pid parent : {10, 11}) {  // Run by the agent itself, or by its shell.
      for (const bool inner_first : {true, false}) {
        const std::string name =
            fmt::format("{}{} below {}, listed {}", others.empty() ? "" : "another user's ",
                        command, parent, inner_first ? "first" : "last");
        auto snapshot = test::snapshot_of({{.command = "claude", .pid = 10},
                                           {.command = "bash", .pid = 11, .ppid = 10},
                                           {.command = command, .pid = 12, .ppid = parent},
                                           {.command = "node dev.js", .pid = 13, .ppid = 12},
                                           {.command = "node vite", .pid = 14, .ppid = 10}},
                                          test::NOON, true, others);
        snapshot.listening_ports = {{12, {4096}}, {13, {3000}}, {14, {5173}}};
        const AgentSession outer{.project_name = "outer",
                                 .children = {{11, "bash"},
                                              {12, command, 0, 4096},
                                              {13, "node dev.js", 0, 3000},
                                              {14, "node vite", 0, 5173}},
                                 .pid = 10};
        const AgentSession inner{.project_name = "inner",
                                 .children = {{13, "node dev.js", 0, 3000}},
                                 .pid = 12,
                                 .pid_kind = pid_kind};
        std::vector<AgentSession> live = {outer};
        if (has_row) live.insert(inner_first ? live.begin() : live.end(), inner);
        OrphanTracker tracker;
        EXPECT_THAT(tracker.update(live, snapshot), IsEmpty()) << name;

        std::erase_if(live, [](const AgentSession& session) { return session.pid == 10; });
        snapshot.processes.erase(10);
        for (const Pid pid : {11, 14}) snapshot.processes[pid].ppid = 1;
        if (parent == 10) snapshot.processes[12].ppid = 1;
        EXPECT_THAT(tracker.update(live, snapshot), ElementsAre(orphan(5173, 14, "outer"))) << name;

        live.clear();
        snapshot.processes.erase(12);
        snapshot.processes[13].ppid = 1;
        EXPECT_THAT(
            tracker.update(live, snapshot),
            ElementsAre(orphan(3000, 13, has_row ? "inner" : "outer"), orphan(5173, 14, "outer")))
            << name;
      }
    }
  }
}

/// What a nested agent runs is kept by that agent and by the session that listed it, whichever
/// ends first.
TEST(OrphanPorts, WhatANestedAgentRunsIsKeptWhileItOrItsStarterLives) {
  for (const bool inner_ends_first : {true, false}) {
    auto snapshot = test::snapshot_of({{.command = "claude", .pid = 10},
                                       {.command = "codex", .pid = 12, .ppid = 10},
                                       {.command = "node dev.js", .pid = 13, .ppid = 12}});
    snapshot.listening_ports = {{13, {3000}}};
    const AgentSession outer{.project_name = "outer",
                             .children = {{12, "codex"}, {13, "node dev.js", 0, 3000}},
                             .pid = 10};
    const AgentSession inner{
        .project_name = "inner", .children = {{13, "node dev.js", 0, 3000}}, .pid = 12};
    OrphanTracker tracker;
    EXPECT_THAT(tracker.update({inner, outer}, snapshot), IsEmpty());
    const Pid first = inner_ends_first ? 12 : 10;
    snapshot.processes.erase(first);
    snapshot.processes[inner_ends_first ? 13 : 12].ppid = 1;
    const AgentSession& living = inner_ends_first ? outer : inner;
    EXPECT_THAT(
        tracker.update({{.project_name = living.project_name, .pid = living.pid}}, snapshot),
        IsEmpty())
        << first << " ended first";
    snapshot.processes.erase(inner_ends_first ? 10 : 12);
    snapshot.processes[13].ppid = 1;
    EXPECT_THAT(tracker.update({}, snapshot),
                ElementsAre(FieldsAre(3000, 13, "node dev.js", "inner", 0)))
        << first << " ended first";
  }
}

}  // namespace
}  // namespace orvex
