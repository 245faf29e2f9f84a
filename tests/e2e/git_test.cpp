/*
 * Puts a script in the place of `git` and checks how GitWatcher schedules its runs and hands out
 * the counts. The script waits until a file named answer exists in the folder, so the tests decide
 * when a run ends. Sessions are passed to watch, which starts the runs, and fill copies in the
 * counts known so far.
 */
#include "collector/git.h"

#include <fmt/format.h>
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
  // The second argument is the folder. Each run adds one empty line to "runs", so the number of
  // newlines is the number of runs.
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

  // The script prints the answer as soon as it exists, so the file must appear with its content
  // already in it.
  ASSERT_TRUE(platform::replace_file(machine.home.path("slow/answer"), " M a\n"));
  Now now = platform::read_clock();
  watcher.wait(30s);
  // The time is moved on in the struct rather than by sleeping. After 1.9 seconds the slow folder
  // must still rest, so "runs" keeps its single line.
  now.steady_ms += 1900;
  watcher.watch(sessions, true, now);
  watcher.wait(30s);
  EXPECT_EQ(machine.home.read("slow/runs"), "\n");

  // Without an answer the next run hangs, which leaves time to look at the counts while it is
  // under way.
  machine.home.remove("slow/answer");
  now.steady_ms += 3'600'000;
  watcher.watch(sessions, true, now);
  ASSERT_TRUE(eventually([&] { return machine.home.read("slow/runs") == "\n\n"; }));
  // A fresh session for the same folder still gets the count of the first run.
  std::vector<AgentSession> next = {{.cwd = sessions[0].cwd}};
  watcher.fill(next);
  EXPECT_EQ(next[0].git_modified, 1U);
  machine.home.write("slow/answer", "");
  watcher.wait(30s);
}

TEST(GitWatcher, RunsAFewAtATimeAndAHungFolderHoldsUpNoOther) {
  const Machine machine;
  // A quick run notes how many quick ones run beside it; a folder without an answer hangs until it
  // has one.
  const Path running = machine.home.make_folder("running");
  // Each quick run makes a folder named after its process id, so counting the folders gives the
  // number of quick runs at that moment, itself included.
  machine.script("git", fmt::format(R"(cd "$2"; if [ -e answer ]; then mkdir {0}/$$
      ls {0} | wc -l >>{0}/../counts; sleep 0.02; rmdir {0}/$$; fi
    until [ -e answer ]; do sleep 0.01; done; cat answer)",
                                    running));
  const ScopedEnv path("PATH", machine.env.at("PATH"));
  // More hung folders than places, and first in line, so that they take every place.
  for (const int hung : {2, 6}) {
    SCOPED_TRACE(hung);
    std::vector<AgentSession> sessions;
    for (int n = 0; n < 40; ++n) {
      // The prefix gives each round its own folders, without answers from the round before.
      const std::string name = fmt::format("{}/project{}", hung, n);
      sessions.push_back({.cwd = machine.home.make_folder(name)});
      if (n >= hung) machine.home.write(name + "/answer", "?? a\n");
    }
    GitWatcher watcher;
    const auto start = std::chrono::steady_clock::now();
    watcher.watch(sessions, false, platform::read_clock());
    ASSERT_TRUE(eventually([&] {
      watcher.fill(sessions);
      return std::ranges::count(sessions, 1U, &AgentSession::git_added) == 40 - hung;
    }));
    // Held up by the hung ones, they would wait for good; the margin is for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    std::istringstream counts(machine.home.read("counts"));
    int most = 0;
    // The counts file is not emptied between rounds, so the second maximum covers both.
    for (int count = 0; counts >> count;) most = std::max(most, count);
    EXPECT_LE(most, 4);
    // Lets the hung scripts finish, so that the wait below can end.
    for (int n = 0; n < hung; ++n)
      machine.home.write(fmt::format("{}/project{}/answer", hung, n), "");
    watcher.wait(30s);
  }
}

}  // namespace
}  // namespace orvex::test
