#include <gmock/gmock.h>

#include "app/jump/jump.h"
#include "support/linux/machine.h"
#include "support/scoped_env.h"

namespace orvex::test {
namespace {

using testing::HasSubstr;

class Cmux : public testing::Test {
 protected:
  JumpResult jump(const std::vector<std::string>& agent_arguments = {}) {
    return jump_to_session(machine.start("claude", agent_arguments, "/")[0].pid);
  }

  Machine machine;
  // Declared after machine, since these initialisers read it.
  ScopedEnv path{"PATH", machine.env["PATH"]};
  ScopedEnv home{"HOME", machine.home.path()};
  ScopedEnv no_tmux{"TMUX", std::nullopt};
};

TEST_F(Cmux, TheAgentsOwnToolSelectsItsWorkspaceOverItsSocket) {
  const ScopedEnv ours("CMUX_SOCKET", "ours");
  // The script records its arguments and each CMUX_ variable it was given. The test's own
  // CMUX_SOCKET must not be among them.
  machine.env["CMUX_BUNDLED_CLI_PATH"] =
      machine.script("bundled", R"({ echo "$@"; env | grep ^CMUX_; } >"$HOME/called")");
  // An empty id counts as none, and the look-alike argument must not be read as a variable.
  machine.env["CMUX_WORKSPACE_ID"] = "";
  EXPECT_EQ(jump({"CMUX_WORKSPACE_ID=from-a-prompt"}).kind, JumpResult::Kind::NoTerminal);

  machine.env["CMUX_WORKSPACE_ID"] = "w1";
  machine.env["CMUX_SOCKET_PATH"] = "/a b";
  EXPECT_EQ(jump({"CMUX_BUNDLED_CLI_PATH=/bin/false"}).kind, JumpResult::Kind::Jumped);
  EXPECT_EQ(machine.home.read("called"), "workspace select w1\nCMUX_SOCKET_PATH=/a b\n");
}

TEST_F(Cmux, FailuresAreExplainedAndABrokenSocketFallsBackToAppleScript) {
  machine.env["CMUX_WORKSPACE_ID"] = R"(a\"b)";
  machine.env["CMUX_SURFACE_ID"] = "s1";
  EXPECT_EQ(jump().text, "cmux: cmux CLI not runnable (No such file or directory)");
  machine.script("cmux", R"(printf 'error:\n  no such workspace \n\n' >&2; exit 2)");
  // Lines are trimmed, blank ones dropped and the rest joined with "; ".
  EXPECT_EQ(jump().text, "cmux: workspace select exited exit status: 2: error:; no such workspace");
  machine.script("cmux", "echo Broken pipe; exit 1");
  EXPECT_EQ(jump().text, "cmux: socket broken; restart cmux");

  machine.script("osascript", R"(printf %s "$2" >"$HOME/script")");
  EXPECT_EQ(jump().kind, JumpResult::Kind::Jumped);
  // The backslash and the quote in the id each gain a backslash, so the id can't end the
  // AppleScript string early.
  EXPECT_THAT(machine.home.read("script"), HasSubstr(R"(if id of candidate is "a\\\"b" then
        select tab candidate
        focus (first terminal of w whose id is "s1")
)"));
}

}  // namespace
}  // namespace orvex::test
