#include "collector/git.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <sstream>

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

TEST(GitWatcher, RunsAFewAtATimeAndAHungFolderHoldsUpNoOther) {
  const Machine machine;
  // Each run notes how many run beside it, and a folder without an answer hangs until it has one.
  machine.script("git", R"(cd "$2"; mkdir ../running/$$; ls ../running | wc -l >>../counts
    until [ -e answer ]; do sleep 0.01; done; sleep 0.02; rmdir ../running/$$; cat answer)");
  machine.home.make_folder("running");
  const ScopedEnv path("PATH", machine.env.at("PATH"));
  std::vector<AgentSession> sessions;
  for (int n = 0; n < 40; ++n) {
    sessions.push_back({.cwd = machine.home.make_folder("project" + std::to_string(n))});
    if (n >= 2) machine.home.write("project" + std::to_string(n) + "/answer", "?? a\n");
  }
  GitWatcher watcher;
  watcher.watch(sessions, false, platform::read_clock());
  ASSERT_TRUE(eventually([&] {
    watcher.fill(sessions);
    return std::ranges::count(sessions, 1U, &AgentSession::git_added) == 38;
  }));
  std::istringstream counts(machine.home.read("counts"));
  int most = 0;
  for (int count = 0; counts >> count;) most = std::max(most, count);
  EXPECT_LE(most, 4);
  for (const char* hung : {"project0/answer", "project1/answer"}) machine.home.write(hung, "");
  watcher.wait(30s);
}

}  // namespace
}  // namespace orvex::test
