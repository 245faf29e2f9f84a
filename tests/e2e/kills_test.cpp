#include <fmt/core.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <thread>

#include "app/app.h"
#include "base/text.h"
#include "platform/processes.h"
#include "support/linux/machine.h"
#include "support/scoped_env.h"
#include "support/wait.h"

namespace orvex::test {
namespace {

using testing::HasSubstr;

std::uint64_t started_at_ms(Pid pid) {
  const auto records = platform::ProcessReader().read();
  const auto found = std::ranges::find(records, pid, &platform::ProcessRecord::pid);
  return found == records.end() ? 0 : found->started_at_ms;
}

/// Stand-ins ended by a real signal. They ignore SIGTERM, so that the two endings differ.
class Killing : public testing::Test {
 protected:
  StandIn start_agent(const std::string& name = "claude") {
    return machine.start(name, {"stubborn"}, "/")[0];
  }

  /// The session as a refresh would show it.
  static AgentSession seen(Pid pid, AgentSession session = {}) {
    session.pid = pid;
    session.pid_started_at_ms = started_at_ms(pid);
    return session;
  }

  OrphanPort start_orphan(const std::string& how = "listen") {
    const std::vector<std::string_view> words = split_words(how);
    const StandIn server = machine.start("server", {words.begin(), words.end()}, "/")[0];
    return {server.port, server.pid, machine.stand_in("server") + " " + how, "",
            started_at_ms(server.pid)};
  }

  /// A private process table lets the next process take a pid that has come free.
  StandIn start_as(Pid pid, const std::string& name, const std::vector<std::string>& arguments) {
    const std::string folder = fmt::format("/proc/{}", pid);
    EXPECT_TRUE(eventually([&] { return ::access(folder.c_str(), F_OK) != 0; }));
    // Start times count in clock ticks: one in the same tick would be the same process to anyone,
    // and a kill of it would start a refresh whose threads take the pids of the next hand-on.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 / ::sysconf(_SC_CLK_TCK)));
    // The shell that starts the stand-in comes first.
    std::ofstream("/proc/sys/kernel/ns_last_pid") << pid - 2;
    return machine.start(name, arguments, "/")[0];
  }

  /// The first press noted the process that `armed` shows; the second is made with `session` shown.
  void kill_armed(const AgentSession& armed) {
    const ScopedEnv path("PATH", machine.env["PATH"]);
    app.sessions = {session};
    app.pending_kill = PendingKill{armed.pid, armed.pid_started_at_ms, armed.session_id};
    app.kill_selected();
  }

  void kill_armed() { kill_armed(session); }

  void kill_orphans(const std::vector<OrphanPort>& orphans) {
    const ScopedEnv path("PATH", machine.env["PATH"]);
    app.orphan_ports = orphans;
    app.kill_orphan_ports(orphans);
  }

  Machine machine;
  App app{Theme::default_theme(), {}, machine.home.user_folders()};
  AgentSession session;
};

TEST_F(Killing, AnAgentIsForced) {
  const Pid pid = start_agent().pid;
  session = seen(pid);
  kill_armed();
  EXPECT_TRUE(eventually([&] { return !is_running(pid); }));
  EXPECT_FALSE(app.status.has_value());
}

TEST_F(Killing, AProcessThatTookThePidIsSpared) {
  if (!owns_process_table())
    GTEST_SKIP() << "only in a process table of its own can a pid be handed on";
  const Pid pid = start_agent().pid;
  session = seen(pid);
  const AgentSession armed = session;
  machine.end(pid);
  const StandIn newcomer = start_as(pid, "claude", {"stubborn"});
  if (newcomer.pid != pid) GTEST_SKIP() << "the pid could not be handed on";
  kill_armed();
  EXPECT_EQ(app.status->text, fmt::format("PID {} is no longer a known agent process", pid));

  // Once a refresh shows the newcomer, the press that was armed on the other is no kill.
  session = seen(pid);
  kill_armed(armed);
  EXPECT_TRUE(is_running(pid));

  OrphanPort orphan = start_orphan();
  machine.end(orphan.pid);
  const StandIn server = start_as(orphan.pid, "server", {"listen"});
  if (server.pid != orphan.pid) GTEST_SKIP() << "the pid could not be handed on";
  orphan.port = server.port;
  kill_orphans({orphan});
  EXPECT_TRUE(is_running(server.pid));
}

TEST_F(Killing, ATurnThatGoesOnIsToldAndServersAreSpared) {
  const Pid pid = start_agent("codex").pid;
  session = seen(pid, {.pid_kind = PidKind::Daemon, .turn_in_daemon = true});
  kill_armed();
  EXPECT_EQ(app.status->text, "The turn goes on: the Codex daemon is never killed");
  session = seen(pid, {.agent_cli = AgentCli::OpenCode, .pid_kind = PidKind::Daemon});
  kill_armed();
  EXPECT_EQ(app.status->text, "It serves other sessions too: the OpenCode server is never killed");
  EXPECT_TRUE(is_running(pid));

  session = seen(pid, {.turn_in_daemon = true});
  kill_armed();
  EXPECT_THAT(app.status->text, HasSubstr("turn goes on"));
  EXPECT_TRUE(eventually([&] { return !is_running(pid); }));
}

TEST_F(Killing, WhatIsNoAgentOrServesOthersIsSparedAlsoWhereItsRowDoesNotKnow) {
  for (const auto& [name, arguments] : std::vector<std::pair<std::string, std::string>>{
           {"vim", "notes"}, {"codex", "app-server"}, {"opencode", "serve"}, {"opencode", "web"}}) {
    const Pid pid = machine.start(name, {arguments}, "/")[0].pid;
    session = seen(pid);
    kill_armed();
    EXPECT_EQ(app.status->text, fmt::format("PID {} is no longer a known agent process", pid));
    EXPECT_TRUE(is_running(pid)) << arguments;
  }
}

TEST_F(Killing, AnOrphanIsAskedAndOnlyWhileItsPortAndCommandAreTheSame) {
  std::vector<OrphanPort> orphans = {start_orphan(), start_orphan(), start_orphan(),
                                     start_orphan("listen stubborn")};
  orphans[0].port = orphans[1].port;
  orphans[1].command += " --other";
  kill_orphans(orphans);
  EXPECT_TRUE(eventually([&] { return !is_running(orphans[2].pid); }));
  for (const std::size_t spared : {0, 1, 3}) EXPECT_TRUE(is_running(orphans[spared].pid)) << spared;
}

/// Rows are this user's own agents: one that another user runs, or has come to run since it was
/// shown, is no longer the row's, and is spared where the system would let it be ended too.
TEST_F(Killing, AnotherUsersAgentIsSparedWhetherItWasOrBecameTheirs) {
  for (const int user : {1000, 65534}) {
    if (const auto missing = cannot_run_as(user)) GTEST_SKIP() << *missing;
  }
  const Pid flipping = machine.start("claude", {"stubborn", "flip=1000"}, "/")[0].pid;
  session = seen(flipping);
  ::kill(static_cast<pid_t>(flipping), SIGUSR1);
  EXPECT_TRUE(eventually([&] { return platform::runs_as_another_user(flipping); }));
  kill_armed();
  EXPECT_TRUE(is_running(flipping));
  EXPECT_EQ(app.status->text, fmt::format("PID {} is no longer a known agent process", flipping));

  const Pid pid = start_agent().pid;
  session = seen(pid);
  EXPECT_EXIT(
      {
        if (::setresuid(65534, 65534, 65534) != 0) std::exit(2);
        kill_armed();
        const std::string expected = fmt::format("PID {} is no longer a known agent process", pid);
        std::exit(app.status && app.status->text == expected ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_TRUE(is_running(pid));
}

}  // namespace
}  // namespace orvex::test
