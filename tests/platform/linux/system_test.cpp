#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "platform/child.h"
#include "platform/files.h"
#include "platform/linux/listeners.h"
#include "platform/ports.h"
#include "platform/processes.h"
#include "support/linux/machine.h"
#include "support/scoped_env.h"
#include "support/wait.h"

namespace orvex::platform {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::Field;

// Follows links, and gives 0 when the file cannot be examined, because the structure starts out
// zeroed.
mode_t mode_of(const Path& path) {
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 0777;
}

Command shell(const std::string& script) { return {"/bin/sh", {"-c", script}}; }

TEST(ReplaceFile, KeepsTheLinkAndTheMode) {
  const test::TempFolder folder;
  const Path real = folder.write("dotfiles/settings", "old");
  ::chmod(real.c_str(), 0640);
  // The link's target is relative to the folder of the link, not to the working folder of the
  // test.
  ASSERT_EQ(::symlink("dotfiles/settings", folder.path("link").c_str()), 0);

  ASSERT_TRUE(replace_file(folder.path("link"), "new"));
  EXPECT_EQ(entry_info(folder.path("link"))->kind, FileKind::Link);
  EXPECT_EQ(folder.read("dotfiles/settings"), "new");
  EXPECT_EQ(mode_of(real), 0640U);
  // Execute permission is added where reading is allowed: 0640 becomes 0750, and others still get
  // nothing.
  ASSERT_TRUE(replace_file(real, "new", FileUse::Program));
  EXPECT_EQ(mode_of(real), 0750U);
}

TEST(Files, AFifoIsRefusedWithoutBlocking) {
  const test::TempFolder folder;
  ASSERT_EQ(::mkfifo(folder.path("fifo").c_str(), 0600), 0);
  // Opening a FIFO for reading normally waits for a writer, and none ever comes here.
  EXPECT_FALSE(read_file(folder.path("fifo")));
}

TEST(UserFolders, AnXdgVariableCountsOnlyAsAnAbsolutePath) {
  const test::ScopedEnv home("HOME", "/home/user");
  for (const auto& [value, folder] : std::vector<std::pair<std::optional<std::string>, Path>>{
           {"/elsewhere", "/elsewhere"},
           {"relative", "/home/user/.local/share"},
           {"", "/home/user/.local/share"},
           {std::nullopt, "/home/user/.local/share"}}) {
    const test::ScopedEnv data("XDG_DATA_HOME", value), cache("XDG_CACHE_HOME", value);
    EXPECT_EQ(user_folders().data, folder) << value.value_or("unset");
    // Turns `/home/user/.local/share` into `/home/user/.cache`; `/elsewhere` contains nothing to
    // replace and stays.
    EXPECT_EQ(user_folders().cache, replace_all(folder, ".local/share", ".cache"));
  }
}

TEST(Child, ExchangesMoreThanAPipeHolds) {
  Command command = shell("tee /dev/stderr; exit 3");
  // 1 MiB is far more than a pipe holds by default. Writing all the input before reading any
  // output would leave both sides waiting for each other.
  command.input = std::string(1 << 20, 'x');
  const auto result = run_child(command);
  EXPECT_EQ(result->out, command.input);
  EXPECT_EQ(result->err, command.input);
  EXPECT_FALSE(result->success);
  EXPECT_EQ(result->status_text, "exit status: 3");
}

TEST(Child, GetsOnlyWhatItIsGiven) {
  // F_DUPFD takes the lowest free descriptor from 7 up and leaves it open across `exec`, so
  // `run_child` itself must keep it from the child.
  const Handle leaky(::fcntl(STDERR_FILENO, F_DUPFD, 7));
  const test::ScopedEnv kept("KEPT", "1"), removed("REMOVED", "2"), replaced("REPLACED", "3");
  Command command = shell("echo $KEPT,$REMOVED,$REPLACED,$PWD; test ! -e /proc/$$/fd/7");
  command.env_remove = {"REMOVED"};
  command.env_set = {{"REPLACED", "4"}};
  command.working_folder = "/proc";
  const auto result = run_child(command);
  EXPECT_EQ(result->out, "1,,4,/proc\n");
  EXPECT_TRUE(result->success);
  EXPECT_TRUE(run_child({.program = "no-such-program"}).error().not_found);
}

TEST(Child, IsEndedWithItsHelpersAndReapedOnATimeOut) {
  const test::TempFolder folder;
  // `$$` is the shell and `$!` the `sleep` it started; both pids go to a file because a timed-out
  // run returns no output.
  Command command = shell("sleep 100 & echo $$ $! >pids; wait");
  command.working_folder = folder.path();
  command.timeout = std::chrono::seconds(2);
  EXPECT_TRUE(run_child(command).error().timed_out);
  pid_t child = 0;
  Pid helper = 0;
  ASSERT_TRUE(std::istringstream(folder.read("pids")) >> child >> helper);
  // Signal 0 still reaches a process that has ended but was not reaped, so a failing `kill` proves
  // the reaping. The helper is not a child of this process and is merely required to have stopped
  // running.
  EXPECT_TRUE(test::eventually([&] { return ::kill(child, 0) != 0 && !test::is_running(helper); }));
}

TEST(Child, IsEndedWithItsHelpersOnceItPrintsMoreThanItMay) {
  const test::TempFolder folder;
  Command command = shell("yes >&2 & echo $$ $! >pids; yes");
  command.working_folder = folder.path();
  command.output_limit = 1 << 20;
  // Far above the 10 seconds allowed below, so a quick return is due to the output limit and not
  // to the time-out.
  command.timeout = std::chrono::minutes(1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(run_child(command).error().overflowed);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  pid_t child = 0;
  Pid helper = 0;
  ASSERT_TRUE(std::istringstream(folder.read("pids")) >> child >> helper);
  EXPECT_TRUE(test::eventually([&] { return ::kill(child, 0) != 0 && !test::is_running(helper); }));

  // Output and errors count together, up to the limit itself.
  command = shell("head -c 524288 /dev/zero; head -c 524288 /dev/zero >&2");
  // Two halves of 524288 bytes make 1048576, which is 1 << 20: the limit is met exactly, and one
  // byte less is overrun.
  command.output_limit = 1 << 20;
  EXPECT_TRUE(run_child(command)->success);
  command.output_limit -= 1;
  EXPECT_TRUE(run_child(command).error().overflowed);
}

TEST(Child, IsNotWaitedForThroughADaemonItLeft) {
  // The `sleep` inherits the output pipe and keeps it open, so waiting for the end of the output
  // would take 500 seconds. The run has to finish with the shell.
  const auto result = run_child(shell("sleep 500 & echo $!"));
  EXPECT_TRUE(result->success);
  ::kill(std::stoi(result->out), SIGKILL);
}

TEST(Processes, AreReadWithTheirFamilyAndFiles) {
  test::Machine machine;
  machine.env["MARK"] = "a b=c";
  const Path held = machine.home.write("held", "");
  // `/proc/<pid>/stat` puts the name in parentheses, so a name containing them misleads a reader
  // that stops at the first closing one.
  const Path child = machine.stand_in("odd) (name");
  const auto family = machine.start("parent", {"--", child, "hold=" + held, "\xff"}, "/proc");
  const Pid pid = family[1].pid;

  const auto records = ProcessReader().read();
  const auto record = std::ranges::find(records, pid, &ProcessRecord::pid);
  ASSERT_NE(record, records.end());
  EXPECT_EQ(record->ppid, family[0].pid);
  EXPECT_EQ(record->command, child + " hold=" + held + " �");
  EXPECT_GT(record->mem_kb, 0U);
  // Accepts an age from 0 to 60 seconds.
  EXPECT_NEAR(static_cast<double>(read_clock().unix_ms - record->started_at_ms), 30'000, 30'000);
  EXPECT_EQ(process_working_folder(pid), "/proc");
  EXPECT_EQ(process_env_var(pid, "MARK"), "a b=c");
  EXPECT_THAT(process_open_files(pid), Contains(held));
}

TEST(Processes, ASleepingProcessIsSeenToLoseItsParent) {
  test::Machine machine;
  const auto family = machine.start("parent", {"--", machine.stand_in("child")}, "/");
  // One reader serves both reads. The sleeping child does nothing in between, so a reader that
  // reused its old record would still name the ended parent.
  ProcessReader reader;
  const auto parent_of_child = [&] {
    const auto records = reader.read();
    return std::ranges::find(records, family[1].pid, &ProcessRecord::pid)->ppid;
  };
  EXPECT_EQ(parent_of_child(), family[0].pid);
  machine.end(family[0].pid);
  EXPECT_NE(parent_of_child(), family[0].pid);
}

TEST(Processes, ASleepingProcessIsNotTheChildOfOneThatTookItsParentsPid) {
  if (!test::owns_process_table())
    GTEST_SKIP() << "only in a process table of its own may it choose a pid";
  test::Machine machine;
  const auto family = machine.start("parent", {"--", machine.stand_in("child")}, "/");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // Start times are coarse.
  ProcessReader reader;
  reader.read();
  machine.end(family[0].pid);
  // The old pid becomes free only after the ended parent has been reaped.
  ASSERT_TRUE(test::eventually([&] { return ::kill(static_cast<pid_t>(family[0].pid), 0) != 0; }));

  // The kernel hands out the next pid after this value, so the fork should get the parent's old
  // one. Another process starting in between can take it, hence the skip further down.
  std::ofstream("/proc/sys/kernel/ns_last_pid") << family[0].pid - 1;
  const pid_t newcomer = ::fork();
  while (newcomer == 0) ::pause();
  const auto records = reader.read();
  ::kill(newcomer, SIGKILL);
  ::waitpid(newcomer, nullptr, 0);
  // Comes after the newcomer is killed and reaped, so skipping leaves no process behind.
  if (static_cast<Pid>(newcomer) != family[0].pid) GTEST_SKIP() << "the pid could not be chosen";
  EXPECT_NE(std::ranges::find(records, family[1].pid, &ProcessRecord::pid)->ppid, family[0].pid);
}

TEST(Processes, AreAnotherUsersAlsoOnceTheyBecomeOne) {
  if (const auto missing = test::cannot_run_as(1000)) GTEST_SKIP() << *missing;
  test::Machine machine;
  const Pid own = machine.start("agent", {}, "/")[0].pid;
  const Pid theirs = machine.start("agent", {"user=1000"}, "/")[0].pid;
  const Pid flips = machine.start("agent", {"flip=1000"}, "/")[0].pid;
  // The same reader is asked before and after the change of user, so an answer it remembered for
  // `flips` would be wrong.
  ProcessReader reader;
  reader.read();
  EXPECT_FALSE(reader.is_another_users(own));
  EXPECT_TRUE(reader.is_another_users(theirs));
  EXPECT_FALSE(reader.is_another_users(flips));
  ::kill(static_cast<pid_t>(flips), SIGUSR1);
  EXPECT_TRUE(test::eventually([&] {
    reader.read();
    return reader.is_another_users(flips);
  }));
  EXPECT_FALSE(reader.is_another_users(own));
}

TEST(Processes, AnEndedProcessIsGoneBeforeItIsReaped) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  siginfo_t info{};
  // WNOWAIT waits for the exit but leaves the process unreaped, so its pid still exists when
  // `is_running` is asked.
  ASSERT_EQ(::waitid(P_PID, pid, &info, WEXITED | WNOWAIT), 0);
  EXPECT_FALSE(test::is_running(pid));
  ::waitpid(pid, nullptr, 0);
}

TEST(Ports, AreFoundByBothRoutes) {
  test::Machine machine;
  for (const char* kind : {"listen", "listen6"}) {
    const test::StandIn server = machine.start("server", {kind}, "/")[0];
    if (server.port == 0 && std::string_view(kind) == "listen6") GTEST_SKIP() << "no IPv6 here";
    EXPECT_THAT(listening_ports(std::array{server.pid})[server.pid], ElementsAre(server.port));
    EXPECT_THAT(listeners_from_proc(), Contains(Field(&Listener::port, server.port)));
  }
}

}  // namespace
}  // namespace orvex::platform
