#include "collector/git.h"

#include <gmock/gmock.h>

#include "platform/files.h"
#include "support/linux/machine.h"
#include "support/scoped_env.h"
#include "support/wait.h"

namespace orvex::test {
namespace {

using namespace std::chrono_literals;

TEST(GitWatcher, ASlowFolderDelaysNoOtherKeepsItsCountsAndRests) {
  const Machine machine;
  machine.script("git",
                 R"(cd "$2"; echo >>runs; until [ -e answer ]; do sleep 0.01; done; cat answer)");
  const ScopedEnv path("PATH", machine.env.at("PATH"));
  std::vector<AgentSession> sessions = {{.cwd = machine.home.make_folder("slow")},
                                        {.cwd = machine.home.make_folder("quick")}};
  machine.home.write("quick/answer", "?? a\n");
  GitWatcher watcher;
  watcher.watch(sessions, false, platform::read_clock());
  ASSERT_TRUE(eventually([&] {
    watcher.fill(sessions);
    return sessions[1].git_added == 1;
  }));
  watcher.wait(100ms);
  EXPECT_TRUE(sessions[0].git_uncounted);

  ASSERT_TRUE(platform::replace_file(machine.home.path("slow/answer"), " M a\n"));
  Now now = platform::read_clock();
  watcher.wait(30s);
  now.steady_ms += 1900;
  watcher.watch(sessions, true, now);
  watcher.wait(30s);
  EXPECT_EQ(machine.home.read("slow/runs"), "\n");

  machine.home.remove("slow/answer");
  now.steady_ms += 3'600'000;
  watcher.watch(sessions, true, now);
  ASSERT_TRUE(eventually([&] { return machine.home.read("slow/runs") == "\n\n"; }));
  std::vector<AgentSession> next = {{.cwd = sessions[0].cwd}};
  watcher.fill(next);
  EXPECT_EQ(next[0].git_modified, 1U);
  machine.home.write("slow/answer", "");
  watcher.wait(30s);
}

}  // namespace
}  // namespace orvex::test
