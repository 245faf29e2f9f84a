#include "collector/mcp.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "support/processes.h"

namespace orvex::test {
namespace {

constexpr Pid BASE = 5'000'000;

ProcessInfo process(Pid pid, Pid ppid, std::string command) {
  return {.command = std::move(command), .pid = BASE + pid, .ppid = BASE + ppid};
}

TEST(McpServers, AreListedOnceByTheAgentThatStartedThem) {
  const McpScan scan = McpServerFinder().scan(snapshot_of({
      process(1, 0, "claude"),
      process(2, 0, "codex"),
      process(10, 2, "codex mcp-server -c profile='work' profile=other"),
      process(20, 1, "node /bin/codex mcp-server"),
      process(21, 20, "/lib/codex mcp-server --profile=dev"),
      process(30, 1, "node /bin/codex mcp-server profile= x"),
      process(40, 0, "codex mcp-server"),
      process(50, 0, "codex app-server mcp-server"),
      process(51, 0, "grep codex mcp-server"),
  }));

  std::vector<std::string> rows;
  rows.reserve(scan.servers.size());
  for (const McpServer& server : scan.servers) {
    rows.push_back(fmt::format("{} {} {}", server.parent_cli, server.pid - BASE,
                               server.profile.value_or("-")));
  }
  EXPECT_THAT(rows,
              testing::ElementsAre("? 40 -", "claude 21 dev", "claude 30 -", "codex 10 work"));
  EXPECT_TRUE(scan.server_pids.contains(BASE + 20)) << "or the launcher would pass for a session";
}

}  // namespace
}  // namespace orvex::test
