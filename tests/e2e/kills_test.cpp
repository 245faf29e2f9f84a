#include <fmt/core.h>
#include <gmock/gmock.h>

#include "app/app.h"
#include "support/linux/machine.h"
#include "support/scoped_env.h"

namespace orvex::test {
namespace {

/// With a `kill` that only notes its arguments.
class Killing : public testing::Test {
 protected:
  Killing() {
    machine.allow("ps");
    machine.script("kill", fmt::format(R"(echo "$@" >>"{}")", machine.home.path("killed")));
  }

  OrphanPort start_orphan() {
    const StandIn server = machine.start("server", {"listen"}, "/")[0];
    return {server.port, server.pid, machine.stand_in("server") + " listen"};
  }

  void kill_armed(const AgentSession& session) {
    const ScopedEnv path("PATH", machine.env["PATH"]);
    app.sessions = {session};
    app.pending_kill = PendingKill{session.pid, session.session_id};
    app.kill_selected();
  }

  void kill_orphans(const std::vector<OrphanPort>& orphans) {
    const ScopedEnv path("PATH", machine.env["PATH"]);
    app.orphan_ports = orphans;
    app.kill_orphan_ports();
  }

  Machine machine;
  App app{Theme::default_theme(), {}, machine.home.user_folders()};
};

TEST_F(Killing, AnAgentIsForced) {
  const Pid pid = machine.start("claude", {}, "/")[0].pid;
  kill_armed({.pid = pid});
  EXPECT_EQ(machine.home.read("killed"), fmt::format("-9 {}\n", pid));
}

TEST_F(Killing, ATurnThatGoesOnIsToldAndTheDaemonIsSpared) {
  const Pid pid = machine.start("codex", {"why does the app-server crash"}, "/")[0].pid;
  kill_armed({.pid = pid, .pid_kind = PidKind::Daemon, .turn_in_daemon = true});
  EXPECT_FALSE(machine.home.exists("killed"));
  kill_armed({.pid = pid, .turn_in_daemon = true});
  EXPECT_TRUE(machine.home.exists("killed"));
  EXPECT_THAT(app.status->text, testing::HasSubstr("turn goes on"));
}

TEST_F(Killing, AnOrphanIsAskedAndOnlyWhileItsPortAndCommandAreTheSame) {
  std::vector<OrphanPort> orphans = {start_orphan(), start_orphan(), start_orphan()};
  orphans[0].port = orphans[1].port;
  orphans[1].command += " --other";
  kill_orphans(orphans);
  EXPECT_EQ(machine.home.read("killed"), fmt::format("{}\n", orphans[2].pid));
}

TEST_F(Killing, ARefusalIsReportedInTheSystemsWords) {
  machine.script("kill", "echo 'kill: Operation not permitted' >&2; exit 1");
  const Pid pid = machine.start("claude", {}, "/")[0].pid;
  kill_armed({.pid = pid});
  EXPECT_EQ(app.status->text, fmt::format("PID {} was not killed: Operation not permitted", pid));
  const OrphanPort orphan = start_orphan();
  kill_orphans({orphan});
  EXPECT_THAT(app.status->text, testing::StartsWith(fmt::format("PID {} was not", orphan.pid)));
}

}  // namespace
}  // namespace orvex::test
