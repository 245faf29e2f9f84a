#include "platform/processes.h"

#include <gmock/gmock.h>

#include <future>

#include "collector/command_line.h"
#include "platform/child.h"
#include "platform/host.h"
#include "platform/windows/command_text.h"
#include "platform/windows/netstat.h"
#include "platform/windows/process_details.h"
#include "support/scoped_env.h"
#include "support/wait.h"
#include "support/windows/stand_in.h"

namespace orvex::platform {
namespace {

using testing::ElementsAre;
using testing::Pair;
using testing::UnorderedElementsAre;

TEST(Processes, AProcessIsReadAndEndedOnlyWhenItIsTheOneExpected) {
  const test::TempFolder folder;
  const Command command{.program = test::copy_stand_in(folder, "Prögram Files/tool.exe"),
                        .arguments = {"文件", "a b"},
                        .env_set = {{"Marker", "ü=1"}},
                        .working_folder = folder.make_folder("wörk"),
                        .timeout = std::chrono::seconds(60)};
  // Only parts that need quotes have them: the program and `a b` contain a space, `文件` doesn't.
  const std::string text = '"' + command.program + "\" 文件 \"a b\"";
  const std::uint64_t before_ms = read_clock().unix_ms;
  auto running = std::async(std::launch::async, run_child, command);

  ProcessReader reader;
  ProcessRecord found;
  // A process may be listed before its details can be read, so the whole check is repeated. While
  // nothing is found the pid is 0, and the later conditions aren't evaluated.
  ASSERT_TRUE(test::eventually([&] {
    for (const ProcessRecord& record : reader.read()) {
      if (record.command == text && record.mem_kb > 0) found = record;
    }
    // Wine gives a process its start time only once it has finished starting.
    return found.pid != 0 && found.started_at_ms <= read_clock().unix_ms + 1000 &&
           process_working_folder(found.pid) == command.working_folder;
  }));
  EXPECT_EQ(found.ppid, own_pid());
  // One second of tolerance, as the start time and the clock reading need not agree exactly.
  EXPECT_GE(found.started_at_ms + 1000, before_ms);
  EXPECT_EQ(process_env_var(found.pid, "MARKER"), "ü=1");
  // A name must match in full, so the beginning of `Marker` finds nothing. Its value contains an
  // equals sign, so only the first one separates name from value.
  EXPECT_EQ(process_env_var(found.pid, "Mark"), std::nullopt);

  const ProcessIdentity identity{found.pid, found.started_at_ms};
  // The identity is right but the predicate declines. The next call has the right command but a
  // start time 1 ms off. Both must return false and leave the process running.
  EXPECT_FALSE(*end_process_if(identity, Ending::Force, [](auto) { return false; }));
  EXPECT_FALSE(*end_process_if({found.pid, found.started_at_ms + 1}, Ending::Force, [&](auto seen) {
    return seen == text;
  })) << "a process that started at another time";
  EXPECT_TRUE(test::find_process(found.pid));
  EXPECT_TRUE(*end_process_if(identity, Ending::Ask, [&](auto seen) { return seen == text; }));
  EXPECT_THAT(*running.get(), testing::FieldsAre(false, "exit code: 1", testing::_, ""));
  EXPECT_TRUE(test::eventually([&] { return !test::find_process(found.pid); }));
}

TEST(Processes, ACommandReadsTheSameHoweverItWasQuoted) {
  // Runs of spaces and needless quotes disappear, so agents can be recognised from one form of the
  // text however they were started.
  const std::string node =
      command_text(LR"("C:\Program Files\nodejs\node.exe"   "C:\npm\claude.js" --resume )");
  EXPECT_EQ(node, R"("C:\Program Files\nodejs\node.exe" C:\npm\claude.js --resume)");
  EXPECT_TRUE(command_runs_agent(node, AgentCli::Claude));
  EXPECT_EQ(command_text(LR"("codex.exe" "app-server")"), "codex.exe app-server");
  EXPECT_EQ(command_text(L""), "");
}

TEST(Processes, AParentYoungerThanItsChildIsAReusedPid) {
  std::vector<ProcessRecord> records = {{.pid = 8, .ppid = 4, .started_at_ms = 200},
                                        {.pid = 12, .ppid = 8, .started_at_ms = 199},
                                        {.pid = 16, .ppid = 8, .started_at_ms = 200}};
  // Pid 8 started at 200, after its supposed child 12 at 199, so that link is cleared. Equal times
  // keep it, as for pid 16. Parent 4 isn't in the list, so its link is cleared too.
  forget_false_parents(records);
  EXPECT_EQ(records[0].ppid, 0U);
  EXPECT_EQ(records[1].ppid, 0U);
  EXPECT_EQ(records[2].ppid, 8U);
}

TEST(Ports, OnlyListeningRowsCount) {
  // Dropped are the established connection, port 70000, which exceeds 65535, the row without a pid
  // and the lone word. The IPv4 and IPv6 rows of pid 812 are merged.
  EXPECT_THAT(parse_netstat("\r\nActive Connections\r\n\r\n"
                            "  Proto  Local Address   Foreign Address  State        PID\r\n"
                            "  TCP    127.0.0.1:3000  0.0.0.0:0        LISTENING    812\r\n"
                            "  TCP    127.0.0.1:3000  127.0.0.1:50000  ESTABLISHED  900\r\n"
                            "  TCP    [::]:8080       [::]:0           LISTENING    812\r\n"
                            "  TCP    0.0.0.0:70000   0.0.0.0:0        LISTENING    901\r\n"
                            "  TCP    0.0.0.0:80      0.0.0.0:0        LISTENING\r\n"
                            "LISTENING\r\n"
                            "  TCP    0.0.0.0:135     0.0.0.0:0        LISTENING    4"),
              UnorderedElementsAre(Pair(812, ElementsAre(3000, 8080)), Pair(4, ElementsAre(135))));
}

TEST(Ports, NetstatIsAskedAndOtherProcessesAreLeftOut) {
  const test::TempFolder folder;
  // The folder is the whole `PATH` and still empty, so the first call finds no netstat and must
  // return nothing rather than fail.
  const test::ScopedEnv path("PATH", folder.path());
  const std::vector<Pid> pids = {812, 816};
  EXPECT_THAT(listening_ports(pids), testing::IsEmpty());
  // With other arguments this script prints nothing. It ends with code 1 after its rows, which
  // must be used all the same. Pid 4 wasn't asked for and is left out.
  folder.write("netstat.cmd",
               "@if not \"%*\"==\"-ano -p TCP\" exit\r\n"
               "@echo TCP 0.0.0.0:3000 0.0.0.0:0 LISTENING 812\r\n"
               "@echo TCP 0.0.0.0:135 0.0.0.0:0 LISTENING 4\r\n"
               "@exit 1\r\n");
  EXPECT_THAT(listening_ports(pids), ElementsAre(Pair(812, ElementsAre(3000))));
}

TEST(Host, BusyTimeAndFreeMemoryArePartsOfTheirTotals) {
  const HostSample sample = read_host_sample();
  EXPECT_TRUE(sample.cpu_busy > 0 && sample.cpu_busy < sample.cpu_total);
  EXPECT_TRUE(sample.mem_available_kb > 0 && sample.mem_available_kb < sample.mem_total_kb);
}

}  // namespace
}  // namespace orvex::platform
