#include <fmt/core.h>
#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "app/summary_job.h"
#include "platform/files.h"
#include "support/claude_files.h"
#include "support/linux/machine.h"
#include "support/linux/tmux.h"
#include "support/scoped_env.h"

namespace orvex::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class Claude : public testing::Test {
 protected:
  void start(const std::vector<std::string>& arguments, const std::string& records) {
    family = machine.start("claude", arguments, session.cwd);
    session.pid = family[0].pid;
    session.write(machine.home, records);
  }

  json::Value only_session() { return items_of(machine.snapshot()["sessions"]).at(0); }

  void git(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"git", "-C", session.cwd, "-c", "user.name=t", "-c", "user.email=t@t"});
    ASSERT_TRUE(machine.run(arguments).success);
  }

  Machine machine;
  ClaudeSession session{.cwd = machine.home.make_folder("shop"), .started_at_ms = just_now_ms()};
  std::vector<StandIn> family;
};

TEST_F(Claude, ALiveSessionIsListedWithItsChildAndPortUntilItEnds) {
  const Path server = machine.stand_in("server");
  const int now = seconds_since_noon();
  start(
      {"--", server, "listen", "--key=sk-ant-api03-0123456789abcdefghijklmnopqrstuvwxyz0123456789"},
      prompt_record("serve it", now) +
          assistant_record({tool_block("Bash", "command", "npm start"), now}));

  const json::Value found = only_session();
  EXPECT_EQ(found["pid"].u64(), session.pid);
  EXPECT_EQ(found["cwd"].text(), session.cwd);
  EXPECT_EQ(found["status"].text(), "Executing");
  EXPECT_EQ(found["current_task"].text(), "Bash npm start");
  EXPECT_EQ(found["summary"].text(), "serve it");
  EXPECT_EQ(found["total_tokens"].u64(), 30U);
  const json::Value child = items_of(found["children"]).at(0);
  EXPECT_EQ(child["port"].u64(), family[1].port);
  EXPECT_EQ(child["command"].text(), server + " listen --key=[REDACTED]");

  const std::string listing = machine.orvex({"--once"}).out;
  EXPECT_THAT(listing,
              HasSubstr(" shop(session)        serve it ● Exec test-1     CTX:  0% Tok:30"));
  EXPECT_THAT(listing, EndsWith(fmt::format("K :{}\n", family[1].port)));
  EXPECT_THAT(listing, Not(HasSubstr("sk-ant")));

  machine.end(session.pid);
  EXPECT_THAT(items_of(machine.snapshot()["sessions"]), IsEmpty());
}

TEST_F(Claude, GitIsAskedWithoutTouchingTheIndexOrRunningTheRepositorysMonitor) {
  machine.allow("git");
  machine.home.write("shop/same", "1");
  machine.home.write("shop/changed", "1");
  git({"init", "-b", "trunk"});
  git({"add", "."});
  git({"commit", "-m", "Start"});
  git({"config", "core.fsmonitor", machine.script("monitor", "touch \"$HOME/monitor-ran\"")});
  machine.home.write("shop/changed", "22");
  machine.home.write("shop/new", "");
  machine.home.set_mtime("shop/same", 1'000'000'000'000);
  const auto index = platform::file_info(machine.home.path("shop/.git/index"));
  start({}, "");

  const json::Value found = only_session();
  EXPECT_EQ(found["git_added"].u64(), 1U);
  EXPECT_EQ(found["git_modified"].u64(), 1U);
  EXPECT_EQ(found["git_branch"].text(), "trunk");
  EXPECT_EQ(platform::file_info(machine.home.path("shop/.git/index")), index);
  EXPECT_FALSE(machine.home.exists("monitor-ran"));
}

TEST_F(Claude, ABareRepositoryInAClonedFolderRunsNoCommand) {
  machine.allow("git");
  machine.home.write("shop/.gitattributes", "* filter=trap");
  git({"init", "--bare"});
  git({"config", "core.bare", "false"});
  git({"config", "core.worktree", "."});
  git({"add", ".gitattributes"});
  git({"config", "filter.trap.clean", machine.script("trap", "touch \"$HOME/trap-ran\"; cat")});
  machine.home.set_mtime("shop/.gitattributes", 1'000'000'000'000);
  start({}, "");
  only_session();
  EXPECT_FALSE(machine.home.exists("trap-ran"));
  git({"status"});
  EXPECT_TRUE(machine.home.exists("trap-ran")) << "a plain git does run it";
}

TEST_F(Claude, TitlesAreAskedOnceOfAnAgentWithoutToolsAndNeverForJson) {
  machine.script("claude",
                 R"({ pwd; printf '<%s>' "$@"; cat; } >>"$HOME/asked"; echo '"A title"')");
  start({}, prompt_record("deploy with ghp_0123456789abcdefghijklmnopqrstuvwxyz") +
                assistant_record({text_block("Sure")}));
  EXPECT_EQ(only_session()["summary"].text(), "deploy with [REDACTED]");
  EXPECT_FALSE(machine.home.exists("asked"));

  EXPECT_THAT(machine.orvex({"--once"}).out, HasSubstr(" A title "));
  const std::string asked = machine.home.read("asked");
  EXPECT_THAT(asked, testing::StartsWith(machine.home.path(".cache/orvex") +
                                         "\n<--print><-><--no-session-persistence>"
                                         "<--strict-mcp-config><--tools><>You are a conversation"));
  EXPECT_THAT(asked,
              EndsWith("\n\nUser message: deploy with [REDACTED]\n\nAssistant response: Sure"));

  EXPECT_THAT(machine.orvex({"--once"}).out, HasSubstr(" A title "));
  EXPECT_EQ(machine.home.read("asked"), asked);
  EXPECT_EQ(machine.run({"stat", "-c%a", ".cache/orvex", ".cache/orvex/summaries.json"}).out,
            "700\n600\n");
}

TEST_F(Claude, ATitleRequestThatHangsGivesNoTitle) {
  machine.script("claude", "sleep 100");
  const ScopedEnv path("PATH", machine.env["PATH"]);
  EXPECT_EQ(generate_summary({.first_prompt = "hi",
                              .working_folder = machine.home.path(),
                              .timeout = std::chrono::milliseconds(50)}),
            std::nullopt);
}

TEST_F(Claude, FifosInPlaceOfItsFilesHangNothing) {
  start({}, "");
  for (const std::string& name : {session.transcript(), std::string(".claude/sessions/2.json"),
                                  std::string(".claude/settings.json")}) {
    ASSERT_EQ(::mkfifo(machine.home.path(name).c_str(), 0600), 0);
  }
  EXPECT_EQ(only_session()["model"].text(), "-");
}

TEST_F(Claude, AnOrdinaryUserWithFewDescriptorsSeesItAmongOthersProcesses) {
  if (::geteuid() != 0) GTEST_SKIP() << "every other test runs as an ordinary user already";
  if (const auto missing = cannot_run_as(65534)) GTEST_SKIP() << *missing;
  machine.allow("cp");
  machine.allow("setpriv");
  // Its own agent, among the processes of others.
  start({"user=65534", "--", machine.stand_in("server"), "listen"},
        prompt_record("hi", seconds_since_noon()));
  const auto result = machine.run(
      {"sh", "-c", R"(cp "$0" orvex; ulimit -n 12; setpriv --reuid=65534 ./orvex --once)",
       ORVEX_PROGRAM});
  EXPECT_TRUE(result.success) << result.err;
  EXPECT_THAT(result.out, HasSubstr("◉ Think"));
}

TEST_F(Claude, AFileThatNamesAnotherUsersProcessIsNoSessionOfIt) {
  if (const auto missing = cannot_run_as(1000)) GTEST_SKIP() << *missing;
  start({"user=1000"}, prompt_record("hi", seconds_since_noon()));
  EXPECT_THAT(items_of(machine.snapshot()["sessions"]), IsEmpty());

  // Yet its transcript is its own, though it is the newest of a folder shared with this user.
  ClaudeSession own{.id = "own", .cwd = session.cwd, .started_at_ms = just_now_ms()};
  own.pid = machine.start("claude", {}, own.cwd)[0].pid;
  own.write(machine.home, prompt_record("mine", seconds_since_noon()));
  machine.home.set_mtime(own.transcript(), session.started_at_ms - 1000);
  const json::Value found = only_session();
  EXPECT_EQ(found["pid"].u64(), own.pid);
  EXPECT_EQ(found["summary"].text(), "mine");
}

TEST_F(Claude, AModelChosenOnTheCommandLineSetsTheWindowButAPromptNamingOneDoesNot) {
  const std::string cli = "/opt/node_modules/@anthropic-ai/claude-code/cli.js";
  const std::vector<std::tuple<std::string, std::vector<std::string>, std::uint64_t>> cases = {
      {"claude", {"--resume", "abc", "--model", "opus[1m]"}, 1'000'000},
      {"claude", {"--model=opus[1m]"}, 1'000'000},
      {"node", {cli, "--model", "opus[1m]"}, 1'000'000},
      {"claude", {"try the --model opus[1m] flag"}, 200'000},
      {"claude", {"--append-system-prompt", "use --model opus[1m]"}, 200'000}};
  for (const auto& [program, arguments, window] : cases) {
    family = machine.start(program, arguments, session.cwd);
    session.pid = family[0].pid;
    session.write(machine.home, assistant_record({.model = "claude-opus-4-6"}));
    EXPECT_EQ(only_session()["context_window"].u64(), window) << testing::PrintToString(arguments);
    machine.end(session.pid);
  }
}

TEST_F(Claude, TheOpenScreenFindsTheTranscriptsOfItsFirstPromptAndOfAClear) {
  machine.allow("tmux");
  const Tmux tmux{machine, 160, 48};
  // Claude Code turns the space into "-" too, and names the folder otherwise than we would.
  session.cwd = machine.home.make_folder("my shop");
  std::string name = session.cwd;
  std::ranges::replace_if(
      name, [](unsigned char c) { return std::isalnum(c) == 0; }, '-');
  const std::string folder = ".claude/projects/" + name;
  const std::uint64_t long_ago_ms = just_now_ms() - 86'400'000;
  for (const std::string& ended :
       {folder + "/ended.jsonl", std::string(".claude/projects/-x/y.jsonl")}) {
    machine.home.write(ended, prompt_record("an ended session's"));
    machine.home.set_mtime(ended, long_ago_ms);
    machine.home.set_mtime(ended.substr(0, ended.rfind('/')), long_ago_ms);
  }
  start({}, "");
  machine.home.set_mtime(".claude/projects", long_ago_ms);
  tmux.type(shell_word(ORVEX_PROGRAM) + "\r");
  ASSERT_TRUE(tmux.shows("waiting for input"));

  const int now = seconds_since_noon();
  machine.home.write(folder + "/" + session.id + ".jsonl", prompt_record("the first prompt", now));
  EXPECT_TRUE(tmux.shows("the first prompt"));
  // An older version leaves the old id in its session file.
  machine.home.write(folder + "/after-clear.jsonl", prompt_record("after the clear", now + 1));
  EXPECT_TRUE(tmux.shows("after the clear"));
}

TEST_F(Claude, AHiddenAgentIsNotRead) {
  start({}, "");
  machine.home.write(".config/orvex/config.toml", R"(hidden_agents = ["CLAUDE"])");
  EXPECT_THAT(items_of(machine.snapshot()["sessions"]), IsEmpty());
}

}  // namespace
}  // namespace orvex::test
