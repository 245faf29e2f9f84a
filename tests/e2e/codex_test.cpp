#include <fmt/core.h>
#include <fmt/ranges.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>

#include "base/text.h"
#include "base/time.h"
#include "collector/collector_set.h"
#include "support/codex_files.h"
#include "support/linux/machine.h"
#include "support/wait.h"

namespace orvex::test {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;

/// A record that is younger than any process.
std::string dated_ahead(const std::string& record) { return replace_all(record, "2026-", "2126-"); }

// Gives each test a machine of its own with two project folders. The folders are made on that
// machine, so it has to be declared before them.
class Codex : public testing::Test {
 protected:
  /// A rollout in an earlier day's folder.
  Path write(const CodexMeta& meta, const std::string& records = "") const {
    // The file name follows the id. A meta without one gets "thread-1", which is the name the
    // tests below rely on when they append to the file or look up the session.
    return machine.home.write(".codex/sessions/2026/03/05/rollout-" + meta.id + ".jsonl",
                              meta_record(meta) + records);
  }

  std::map<std::string, json::Value> sessions() {
    std::map<std::string, json::Value> by_id;
    // Keying by id would hide a session that is listed twice, so a failed emplace is reported as a
    // test failure.
    for (const json::Value session : machine.snapshot()["sessions"].items()) {
      EXPECT_TRUE(by_id.emplace(session["session_id"].text(), session).second) << "listed twice";
    }
    return by_id;
  }

  Machine machine;
  const Path shop = machine.home.make_folder("shop");
  const Path blog = machine.home.make_folder("blog");
};

TEST_F(Codex, EachTerminalIsListedWithTheRolloutThatItHoldsUntilItEnds) {
  const Path first = write({.id = "a", .cwd = shop},
                           item_record("UserMessage", "serve it") +
                               dated_ahead(call_record("1", "shell", R"({"cmd":"up"})")));
  // The terminal below holds this rollout as well as b's. It belongs to a subagent, so the
  // terminal must be listed as b and the helper must not appear, although it is the first one
  // held.
  const Path helper = write({.id = "helper", .second = 9, .more = R"(,"source":{"subagent":"x"})"});
  const auto b =
      machine.start("codex", {"hold=" + helper, "hold=" + write({.id = "b", .cwd = shop})}, shop);
  // Each "--" starts the next process below the one before it: a[0] is node, a[1] is codex and
  // a[2] is the server that listens. The session must get the pid of codex, not that of the node
  // wrapper.
  const auto a = machine.start("node",
                               {"--", machine.stand_in("codex"), "hold=" + first, "--",
                                machine.stand_in("server"), "listen"},
                               shop);

  auto found = sessions();
  EXPECT_EQ(found["a"]["agent_cli"].text(), "codex");
  EXPECT_EQ(found["a"]["pid"].u64(), a[1].pid);
  EXPECT_EQ(found["a"]["current_task"].text(), "shell up");
  EXPECT_EQ(found["a"]["summary"].text(), "serve it");
  EXPECT_EQ(items_of(found["a"]["children"]).at(0)["port"].u64(), a[2].port);
  EXPECT_EQ(found["b"]["pid"].u64(), b[0].pid);

  machine.end(a[1].pid);
  EXPECT_THAT(sessions(), ElementsAre(testing::Key("b")));
  // The name is in capitals to show that hiding ignores case. The next snapshot already follows
  // the new setting, although b still runs.
  machine.home.write(".config/orvex/config.toml", R"(hidden_agents = ["CODEX"])");
  EXPECT_THAT(sessions(), IsEmpty());
}

TEST_F(Codex, ACommandBelowTheSharedServerStaysWithItsSessionWhenAnotherEnds) {
  const CodexMeta meta_a{.id = "a", .cwd = shop};
  const CodexMeta meta_b{.id = "b", .cwd = blog, .second = 1};
  // `exec` puts codex in the place of the shell, so the script adds no process of its own and a[1]
  // is the app-server itself.
  const Path daemon =
      machine.script("daemon", "exec " + machine.stand_in("codex") + R"( app-server "$@")");
  // The port is held by a grandchild that has lost the variable.
  const auto a = machine.start("codex",
                               {"--", daemon, "hold=" + write(meta_a), "hold=" + write(meta_b),
                                "--", "/usr/bin/env", "CODEX_THREAD_ID=b", machine.stand_in("npm"),
                                "--", "/usr/bin/env", "-i", machine.stand_in("server"), "listen"},
                               shop);
  const auto b = machine.start("codex", {}, blog);
  for (const std::string id : {"a", "b"}) {
    // One second ahead makes both rollouts newer than the terminals started above. Terminal b
    // holds no file itself and has to be matched with its rollout in another way.
    machine.home.set_mtime(".codex/sessions/2026/03/05/rollout-" + id + ".jsonl",
                           platform::read_clock().unix_ms + 1000);
  }

  auto found = sessions();
  EXPECT_EQ(found["a"]["pid"].u64(), a[0].pid);
  // The server runs below terminal a in the process tree, yet it belongs to b, whose id was in the
  // variable given to npm. So a must show no children.
  EXPECT_THAT(items_of(found["a"]["children"]), IsEmpty());
  EXPECT_EQ(found["b"]["pid"].u64(), b[0].pid);
  // The server is the second child, after npm.
  EXPECT_EQ(items_of(found["b"]["children"]).at(1)["port"].u64(), a[3].port);

  CollectorSet collectors({}, {}, machine.home.user_folders());
  EXPECT_EQ(collectors.tick(platform::read_clock()).size(), 2U);
  machine.end(a[0].pid);
  EXPECT_EQ(collectors.tick(platform::read_clock()).size(), 1U);
  // With a gone, b still owns the server, so its port is no orphan. It becomes one only when b
  // ends too, as the last tick shows.
  EXPECT_THAT(collectors.orphan_ports, IsEmpty());
  machine.end(b[0].pid);
  collectors.tick(platform::read_clock());
  EXPECT_THAT(collectors.orphan_ports, ElementsAre(Field(&OrphanPort::port, a[3].port)));
}

TEST_F(Codex, ATurnThatOutlivesItsTerminalStaysListedUnderTheDaemonUntilItEnds) {
  const Path folder = machine.home.make_folder("my shop");
  const Path rollout = write({.cwd = folder}, dated_ahead(event_record("task_started")));
  const Pid daemon = machine.start("codex", {"app-server", "hold=" + rollout}, blog)[0].pid;
  // A second terminal, in blog, which must not be taken for the owner of the turn in "my shop".
  machine.start("codex", {}, blog);
  // The relative -C folder is resolved from blog and leads to "my shop". The last argument is a
  // prompt that merely begins with "app-server", so this process must still count as a terminal.
  const Pid terminal =
      machine.start("codex", {"-C", "../my shop", "app-server crashes"}, blog)[0].pid;

  CollectorSet collectors({}, {}, machine.home.user_folders());
  // ElementsAre with one matcher also demands that nothing else is listed. turn_in_daemon has to
  // be true in both phases, while the pid and its kind pass from the terminal to the daemon.
  const auto is_listed_as = [](Pid pid, PidKind kind) {
    return ElementsAre(testing::AllOf(Field(&AgentSession::pid, pid),
                                      Field(&AgentSession::pid_kind, kind),
                                      Field(&AgentSession::turn_in_daemon, true)));
  };
  EXPECT_THAT(collectors.tick(platform::read_clock()), is_listed_as(terminal, PidKind::Own));
  machine.end(terminal);
  EXPECT_THAT(collectors.tick(platform::read_clock()), is_listed_as(daemon, PidKind::Daemon));
  // Ends the turn. The daemon still runs and holds the file, but without a turn or a terminal
  // there is nothing left to list.
  machine.home.append(".codex/sessions/2026/03/05/rollout-thread-1.jsonl",
                      event_record("task_complete"));
  EXPECT_THAT(collectors.tick(platform::read_clock()), IsEmpty());
}

TEST_F(Codex, AnMcpServerIsNoSessionUnlessItIsAskedFor) {
  machine.home.write("shop/rollout-old.jsonl", "");
  // This time lies in 2001. The old file in the server's folder therefore adds to rollout_count,
  // giving 2 with the held one, but not to active_count, which stays at 1.
  machine.home.set_mtime("shop/rollout-old.jsonl", 1'000'000'000'000);
  const auto family = machine.start(
      "claude", {"--", machine.stand_in("codex"), "mcp-server", "hold=" + write({.id = "mcp"})},
      shop);

  const json::Value snapshot = machine.snapshot();
  EXPECT_THAT(items_of(snapshot["sessions"]), IsEmpty());
  const json::Value server = items_of(snapshot["mcp_servers"]).at(0);
  EXPECT_EQ(server["pid"].u64(), family[1].pid);
  EXPECT_EQ(server["parent_cli"].text(), "claude");
  EXPECT_EQ(server["rollout_count"].u64(), 2U);
  EXPECT_EQ(server["active_count"].u64(), 1U);

  CollectorSet collectors({}, {}, machine.home.user_folders());
  // With the suppression off, the same server is listed as a session under its own pid.
  collectors.suppress_mcp = false;
  EXPECT_THAT(collectors.tick(platform::read_clock()),
              ElementsAre(Field(&AgentSession::pid, family[1].pid)));
}

TEST_F(Codex, DesktopSessionsHaveTheirServersPidAndAreListedOnceThroughALink) {
  // The link must exist before the first write, so that the files land in "moved". The kernel
  // reports an open file by its real path, while the sessions folder is reached through .codex, so
  // one rollout can turn up under two paths.
  std::filesystem::create_directory_symlink(machine.home.make_folder("moved"),
                                            machine.home.path(".codex"));
  const auto desktop = [](const char* id) {
    return CodexMeta{.id = id, .originator = "Codex Desktop"};
  };
  const Pid server =
      machine.start("codex", {"app-server", "hold=" + write(desktop("held"))}, shop)[0].pid;
  EXPECT_EQ(sessions()["held"]["pid"].u64(), server);

  // No process holds this rollout and it isn't in the server's folder, so it is listed with pid 0.
  // The near one lies in the server's working folder and gets the server's pid.
  write(desktop("loose"));
  machine.home.write("shop/rollout-near.jsonl", meta_record(desktop("near")));
  CollectorSet collectors({}, {}, machine.home.user_folders());
  // A multimap keeps repeated ids, so a session found through both paths would fail the final
  // match.
  std::multimap<std::string, Pid> pids;
  // The unheld rollouts may take more than one tick to show up. The map is emptied on each try,
  // since otherwise the same session would pile up over the ticks.
  EXPECT_TRUE(eventually([&] {
    pids.clear();
    for (const AgentSession& session : collectors.tick(platform::read_clock())) {
      pids.emplace(session.session_id, session.pid);
    }
    return pids.contains("loose") && pids.contains("near");
  }));
  EXPECT_THAT(pids, ElementsAre(Pair("held", server), Pair("loose", 0), Pair("near", server)));
}

TEST_F(Codex, AnotherUsersTerminalHasNoneOfThisUsersRollouts) {
  if (const auto missing = cannot_run_as(1000)) GTEST_SKIP() << *missing;
  const std::string other_user = "user=1000";
  // It opened the file before it became another user.
  machine.start("codex", {"hold=" + write({.id = "held", .cwd = shop}), other_user}, shop);
  EXPECT_THAT(sessions(), IsEmpty());

  // Both terminals run in shop and neither holds a file. The new rollout must go to this user's
  // terminal and not to the other one.
  const Pid own = machine.start("codex", {}, shop)[0].pid;
  machine.start("codex", {other_user}, shop);
  const CivilTime today = utc_time(platform::read_clock());
  const std::string rollout = fmt::format(".codex/sessions/{:04}/{:02}/{:02}/rollout-new.jsonl",
                                          today.year, today.month, today.day);
  machine.home.write(rollout, meta_record({.id = "new", .cwd = shop}));
  // Sets the rollout a second ahead, so that it is newer than both terminals.
  machine.home.set_mtime(rollout, platform::read_clock().unix_ms + 1000);
  auto found = sessions();
  EXPECT_THAT(found, ElementsAre(testing::Key("new")));
  EXPECT_EQ(found["new"]["pid"].u64(), own);
}

/// Run as another user, and holding a rollout of theirs or of this user, their app-server, terminal
/// or MCP server shows nothing of it, nor does this user's terminal in the same folder get it.
TEST_F(Codex, WhatAnotherUsersProcessHoldsIsNoSessionHereAndTheyAreNotListed) {
  if (const auto missing = cannot_run_as(1000)) GTEST_SKIP() << *missing;
  const CivilTime today = utc_time(platform::read_clock());
  const auto rollout = [&](const std::string& folder, const CodexMeta& meta,
                           const std::string& records = "") {
    const std::string name = folder + "/rollout-" + meta.id + ".jsonl";
    machine.home.write(name, meta_record(meta) + records);
    // A full minute ahead, because the loop below keeps starting terminals and the rollouts should
    // still be newer than those.
    machine.home.set_mtime(name, platform::read_clock().unix_ms + 60'000);
    return machine.home.path(name);
  };
  const std::string theirs = "other/.codex/sessions/2026/03/05";
  const Path turn = rollout(
      theirs, {.id = "turn", .cwd = shop},
      item_record("UserMessage", "their prompt") + dated_ahead(event_record("task_started")));
  const Path desktop =
      rollout(theirs, {.id = "desktop", .cwd = shop, .originator = "Codex Desktop"});
  const Path mcp = rollout(".codex/sessions/2026/03/05", {.id = "mcp", .cwd = shop});
  // This user's terminal that holds nothing has it, unless another user's process holds it.
  const Path newest =
      rollout(fmt::format(".codex/sessions/{:04}/{:02}/{:02}", today.year, today.month, today.day),
              {.id = "newest", .cwd = shop});

  const std::string other_user = "user=1000";
  // The cases cover an app-server with a running turn, with a Desktop rollout and with this user's
  // newest rollout, then a terminal and an MCP server. The first two files lie outside this user's
  // .codex folder, the others inside it.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"codex", {"app-server", "hold=" + turn, other_user}},
      {"codex", {"app-server", "hold=" + desktop, other_user}},
      {"codex", {"app-server", "hold=" + newest, other_user}},
      {"codex", {"hold=" + newest, other_user}},
      {"claude", {other_user, "--", machine.stand_in("codex"), "mcp-server", "hold=" + mcp}}};
  for (const auto& [name, arguments] : cases) {
    const std::string what = fmt::format("{} {}", name, fmt::join(arguments, " "));
    const std::vector<StandIn> family = machine.start(name, arguments, shop);
    const bool holds_newest = std::ranges::count(arguments, "hold=" + newest) > 0;
    for (const bool with_own_terminal : {false, true}) {
      // Pid 0 stands for no terminal of this user's in this round.
      const Pid own = with_own_terminal ? machine.start("codex", {}, shop)[0].pid : 0;
      std::map<std::string, std::uint64_t> pids;
      const json::Value snapshot = machine.snapshot();
      for (const json::Value session : snapshot["sessions"].items()) {
        pids[std::string(session["session_id"].text())] = session["pid"].u64().value_or(0);
      }
      EXPECT_THAT(items_of(snapshot["mcp_servers"]), IsEmpty()) << what;
      // While another user's process holds the newest rollout, this user's terminal must not claim
      // it either. In the other cases nothing holds that file, so the terminal gets it and is the
      // only session.
      if (own == 0 || holds_newest) {
        EXPECT_THAT(pids, IsEmpty()) << what << (own != 0 ? ", with this user's terminal" : "");
      } else {
        EXPECT_THAT(pids, ElementsAre(Pair("newest", own))) << what;
      }
      // Ended before the next round, or a later case would start with a terminal already in the
      // folder.
      if (own != 0) machine.end(own);
    }
    // Ends the whole family, so that a rollout it held is free again for the next case.
    for (const StandIn& each : family) machine.end(each.pid);
  }
}

TEST_F(Codex, ItsQuotaLimitsTheSessionAndOutlivesItInTheCache) {
  // A quota used to 95 percent is enough for the session to be shown as limited.
  const Pid pid = machine.start("codex", {"hold=" + write({}, quota_record(95))}, shop)[0].pid;
  EXPECT_EQ(sessions()["thread-1"]["status"].text(), "RateLimited");
  EXPECT_THAT(machine.home.read(".cache/orvex/codex-rate-limits.json"),
              HasSubstr(R"("used_percentage":95,)"));

  machine.end(pid);
  // No codex process is left, so these numbers can only come from what was saved earlier.
  const json::Value record = items_of(machine.snapshot()["rate_limits"]).at(0);
  EXPECT_EQ(record["source"].text(), "codex");
  EXPECT_EQ(record["five_hour_pct"].number(), 95.0);
}

}  // namespace
}  // namespace orvex::test
