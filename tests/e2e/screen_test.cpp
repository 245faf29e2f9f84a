#include <fmt/core.h>
#include <gmock/gmock.h>

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <map>
#include <set>

#include "base/text.h"
#include "cli/kill_keys.h"
#include "platform/path.h"
#include "platform/processes.h"
#include "support/claude_files.h"
#include "support/codex_files.h"
#include "support/linux/tmux.h"
#include "support/wait.h"

namespace orvex::test {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* MODES = "#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{wrap_flag}";
constexpr const char* USUAL_MODES = "0 1 0 1";

class Screen : public testing::Test {
 protected:
  Screen() {
    for (const char* tool : {"tmux", "stty"}) machine.allow(tool);
    machine.home.write("launch", R"(ulimit -c 0; echo $$ >pid; exec "$@")");
  }

  /// The shell reports the exit code, and whether the line settings are as before.
  void launch(const std::string& arguments, const std::string& variables = "") {
    tmux.type(fmt::format(
        "was=$(stty -g); {} /bin/sh launch {} {}; code=$?; "
        "[ $was = $(stty -g) ] && printf '\\033[H\\033[2Jrestored after %s.\\n' $code\r",
        variables, shell_word(ORVEX_PROGRAM), arguments));
    ASSERT_TRUE(tmux.shows("q quit"));
  }

  pid_t orvex_pid() const { return std::stoi(machine.home.read("pid")); }

  void expect_restored(const std::string& code) {
    EXPECT_TRUE(tmux.shows("restored after " + code));
    EXPECT_EQ(tmux.query(MODES), USUAL_MODES);
  }

  std::vector<StandIn> start_claude(const std::vector<std::string>& arguments = {}) {
    auto family = machine.start("claude", arguments, "/");
    ClaudeSession{.pid = family[0].pid, .started_at_ms = just_now_ms()}.write(machine.home);
    return family;
  }

  void click_on(const std::string& text, int columns_right = 0) {
    const std::string screen = tmux.screen();
    const std::string_view above = std::string_view(screen).substr(0, screen.find(text));
    const std::string_view left = above.substr(above.rfind('\n') + 1);
    const auto column =
        std::ranges::count_if(left, [](char c) { return (c & 0xC0) != 0x80; }) + columns_right;
    tmux.type(fmt::format("\x1b[<0;{};{}M", column + 1, std::ranges::count(above, '\n') + 1));
  }

  Machine machine;
  Tmux tmux{machine, 160, 48};
};

TEST_F(Screen, TakesKeysClicksAndResizesAndSavesSettings) {
  launch("--demo --mouse");
  EXPECT_EQ(tmux.query("#{alternate_on} #{cursor_flag} #{mouse_any_flag}"), "1 0 1");
  tmux.type("j\x1b[B");
  EXPECT_TRUE(tmux.shows("SESSION (►c3d4e5f6"));
  click_on("D3 heatmap");
  EXPECT_TRUE(tmux.shows("SESSION (►d4e5f6a7"));
  tmux.type("/infra");
  EXPECT_TRUE(tmux.shows("1/5 sessions"));
  tmux.type("\x1b");
  EXPECT_TRUE(tmux.drops("1/5 sessions"));

  tmux.type("t2");
  EXPECT_TRUE(tmux.drops("²quota"));
  tmux.run({"resize-window", "-x", "40", "-y", "12"});
  EXPECT_TRUE(tmux.shows("Width 40 Height 12"));
  tmux.run({"resize-window", "-x", "120", "-y", "30"});
  tmux.type("q");
  expect_restored("0.");

  launch("--demo");
  EXPECT_THAT(tmux.screen(), Not(HasSubstr("²quota")));
  tmux.type("c");
  EXPECT_TRUE(tmux.shows("dracula"));
}

TEST_F(Screen, ColoursCanBeTurnedOff) {
  for (const std::string variable : {"NO_COLOR=", "NO_COLOR=1", "TERM=dumb"}) {
    launch("--demo", variable);
    EXPECT_EQ(contains(tmux.run({"capture-pane", "-p", "-e"}), "8;2;"), variable == "NO_COLOR=");
    tmux.type("q");
    expect_restored("0.");
  }
}

TEST_F(Screen, IsRestoredAfterASignalWhichStillEndsTheProgram) {
  for (const int signal : {SIGTERM, SIGHUP, SIGABRT, SIGVTALRM, SIGPROF, SIGSYS, SIGTRAP, SIGPWR,
                           SIGSTKFLT, SIGIO, SIGRTMIN, SIGRTMAX}) {
    launch("--demo --mouse");
    ::kill(orvex_pid(), signal);
    expect_restored(std::to_string(128 + signal));
  }
}

TEST_F(Screen, IsGivenBackWhileTheProgramIsSuspended) {
  for (const int signal : {SIGTSTP, SIGTTIN, SIGTTOU}) {
    launch("--demo --mouse");
    ::kill(orvex_pid(), signal);
    expect_restored(fmt::format("{}.", 128 + signal));
    tmux.type("fg\r");
    EXPECT_TRUE(tmux.shows("q quit"));
    tmux.type("j");
    EXPECT_TRUE(tmux.shows("SESSION (►b2c3d4e5"));
    ::kill(orvex_pid(), SIGINT);
    EXPECT_TRUE(eventually([&] { return tmux.query(MODES) == USUAL_MODES; }));
    tmux.type("clear\r");
  }
}

TEST_F(Screen, TheProgramEndsWithItsTerminalEvenWhenItIgnoresHangUps) {
  launch("--demo", "trap '' HUP;");
  tmux.run({"kill-server"});
  EXPECT_TRUE(eventually([&] { return !is_running(orvex_pid()); }));
}

TEST_F(Screen, AWarningWaitsUntilTheTerminalIsRestored) {
  machine.home.write(".local/share/opencode/opencode.db", "");
  tmux.type(shell_word(ORVEX_PROGRAM) + "\r");
  ASSERT_TRUE(tmux.shows("q quit"));
  EXPECT_THAT(tmux.screen(), Not(HasSubstr("sqlite3")));
  tmux.type("q");
  EXPECT_TRUE(tmux.shows("orvex: OpenCode database found at"));
}

TEST(NoScreen, IsAnError) {
  const auto result = Machine().orvex({"--demo"});
  EXPECT_EQ(result.status_text, "exit status: 1");
  EXPECT_THAT(result.err, testing::StartsWith("Error: "));
  EXPECT_EQ(result.out, "");
}

TEST_F(Screen, KillsAnAgentAndThenItsOrphanedServer) {
  const auto family = start_claude({"--", machine.stand_in("server"), "listen", "é\n\tpadded   "});
  launch("--mouse", "COLUMNS=20 LANG=C");
  EXPECT_TRUE(tmux.shows(fmt::format(":{}", family[1].port)));
  tmux.press('X');
  tmux.type("\x1b[1;2x\x1b[1;2xxxxx");
  tmux.press('x');
  EXPECT_TRUE(tmux.shows("Press x again to kill: PID"));
  EXPECT_TRUE(is_running(family[0].pid) && is_running(family[1].pid));

  tmux.type("k");
  EXPECT_TRUE(tmux.press_x_until("X to kill orphans"));
  EXPECT_FALSE(is_running(family[0].pid));
  tmux.type("XX?");
  EXPECT_TRUE(tmux.shows("Keybindings"));
  tmux.type(" ");
  EXPECT_TRUE(tmux.drops("Keybindings"));
  EXPECT_TRUE(is_running(family[1].pid));
  // A click counts only on the hint's text, once it has stood still for a while.
  std::this_thread::sleep_for(std::chrono::milliseconds(KillKeys::SETTLED_MS + 100));
  click_on("X to kill orphans", 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(is_running(family[1].pid));
  click_on("X to kill orphans");
  EXPECT_TRUE(tmux.shows("no open ports"));
  EXPECT_FALSE(is_running(family[1].pid));
}

TEST_F(Screen, AServerLeftRunningByAnEndedShellIsNoOrphanWhileItsAgentLives) {
  const std::string server = machine.stand_in("server") + " listen";
  const std::string go = machine.home.path("go");
  machine.allow("sleep");
  const auto family = start_claude(
      {"--", "/bin/sh", "-c", fmt::format("{} & until [ -e {} ]; do sleep 0.1; done", server, go)});
  launch("");
  EXPECT_TRUE(tmux.shows(fmt::format(":{}", family[1].port)));
  // The shell ends, and the server gets a new parent.
  machine.home.write("go", "");
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_THAT(tmux.screen(), Not(HasSubstr("orphan")));
  machine.end(family[0].pid);
  EXPECT_TRUE(tmux.shows("⚠orphan"));
}

/// The stand-ins by the first two words that started them, the program's without its folder.
std::map<std::string, Pid> by_command(const std::vector<StandIn>& family) {
  std::map<std::string, Pid> found;
  for (const StandIn& each : family) {
    const std::vector<std::string> words = platform::process_arguments(each.pid);
    if (words.size() > 1)
      found[fmt::format("{} {}", platform::last_name(words[0]), words[1])] = each.pid;
  }
  return found;
}

TEST_F(Screen, AnEndedSessionLeavesBehindNoAgentAndNoServerOfOthers) {
  const Path shop = machine.home.make_folder("shop");
  machine.allow("sqlite3");
  machine.home.make_folder(".local/share/opencode");
  ASSERT_TRUE(machine
                  .run({"sqlite3", machine.home.path(".local/share/opencode/opencode.db"),
                        fmt::format(R"(CREATE TABLE project (id, name);
        CREATE TABLE message (id, session_id, time_created, data);
        CREATE TABLE session (id, title, directory, version, time_created, time_updated,
                              project_id, parent_id);
        INSERT INTO session VALUES ('ses_1', 'served', '{}', '1.0', 5, unixepoch() * 1000, 'p',
                                    NULL);)",
                                    shop)})
                  .success);
  const Path rollout = machine.home.write(".codex/sessions/2026/03/05/rollout-thread-1.jsonl",
                                          meta_record({.cwd = shop}));
  // What a Claude Code session starts: two OpenCode servers, Claude Code with a dev server of its
  // own, Codex, and a dev server. All listen.
  const auto stand_in = [&](const std::string& name) { return machine.stand_in(name); };
  const std::string commands = fmt::format(
      "{0} serve --port 4096 listen & {0} web --port 4097 listen & {1} listen -- {2} dev listen & "
      "{3} listen hold={4} & {2} vite listen & wait",
      stand_in("opencode"), stand_in("claude"), stand_in("server"), stand_in("codex"), rollout);
  const auto family = machine.start("claude", {"--", "/bin/sh", "-c", commands}, shop, 5);
  const std::map<std::string, Pid> started = by_command(family);
  const auto pid = [&](const std::string& name) { return started.at(name); };
  const Pid outer = family.at(0).pid;
  const Pid inner = pid("claude listen");
  for (const auto& [agent, id] : {std::pair(outer, "outer"), std::pair(inner, "inner")}) {
    ClaudeSession{.pid = agent, .id = id, .cwd = shop, .started_at_ms = just_now_ms()}.write(
        machine.home);
  }
  std::set<Pid> rows;
  for (const json::Value session : machine.snapshot()["sessions"].items()) {
    rows.insert(static_cast<Pid>(session["pid"].u64().value_or(0)));
  }
  EXPECT_TRUE(rows.contains(inner) && rows.contains(pid("codex listen")));
  EXPECT_TRUE(rows.contains(pid("opencode serve")) || rows.contains(pid("opencode web")));
  const std::vector<std::string> spared = {"opencode serve", "opencode web", "claude listen",
                                           "codex listen"};

  launch("--mouse");
  ASSERT_TRUE(tmux.shows(fmt::format("CC {}", outer)));
  machine.end(outer);
  ASSERT_TRUE(tmux.shows("⚠orphan"));
  std::this_thread::sleep_for(std::chrono::milliseconds(KillKeys::SETTLED_MS + 200));
  tmux.press('X');
  EXPECT_TRUE(eventually([&] { return !is_running(pid("server vite")); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(KillKeys::REPEAT_GAP_MS + 150));
  for (const std::string& name : spared) EXPECT_TRUE(is_running(pid(name))) << name;

  // Once the inner agent ends too, what it ran is its orphan.
  EXPECT_TRUE(tmux.drops("⚠orphan"));
  machine.end(inner);
  ASSERT_TRUE(tmux.shows("⚠orphan"));
  std::this_thread::sleep_for(std::chrono::milliseconds(KillKeys::SETTLED_MS + 200));
  click_on("X to kill orphans");
  EXPECT_TRUE(eventually([&] { return !is_running(pid("server dev")); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (const std::string& name : spared)
    EXPECT_EQ(is_running(pid(name)), name != "claude listen") << name;
}

TEST_F(Screen, AHeldKeyAndAHiddenSessionKillNothing) {
  const Pid pid = start_claude()[0].pid;
  launch("");
  ASSERT_TRUE(tmux.shows(fmt::format("CC {}", pid)));
  const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
  // As the Linux console repeats a held key: after half a second, eleven times a second.
  tmux.type("x");
  pause(500);
  for (int repeat = 0; repeat < 15; ++repeat) {
    tmux.type("x");
    pause(90);
  }
  pause(1000);
  EXPECT_TRUE(is_running(pid));

  tmux.type("6");
  ASSERT_TRUE(tmux.drops("⁶sessions"));
  tmux.press('x');
  tmux.press('x');
  pause(1000);
  EXPECT_TRUE(is_running(pid));
  EXPECT_THAT(tmux.screen(), Not(HasSubstr("Press x again")));

  tmux.type("6");
  ASSERT_TRUE(tmux.shows("⁶sessions"));
  EXPECT_TRUE(tmux.press_x_until("0 sessions"));
  EXPECT_FALSE(is_running(pid));
}

TEST_F(Screen, ChildrenThatNeverReturnHoldNothingUpAndEndWithIt) {
  const Pid agent = machine.start("claude", {}, "/")[0].pid;
  ClaudeSession{.pid = agent, .cwd = machine.home.path(), .started_at_ms = just_now_ms()}.write(
      machine.home, prompt_record("hi"));
  for (const char* name : {"git", "claude"}) {
    machine.script(name, R"(sleep 500 & printf '%s\n' $$ $! >>"$HOME/hung"; wait)");
  }
  for (const int signal : {0, SIGTERM, SIGKILL}) {
    machine.home.write("hung", "");
    launch("");
    ASSERT_TRUE(eventually([&] { return split_words(machine.home.read("hung")).size() == 4; }));
    EXPECT_THAT(tmux.screen(), Not(HasSubstr("clean")));
    const std::string pids = machine.home.read("hung");
    if (signal == 0) tmux.type("q");
    if (signal != 0) ::kill(orvex_pid(), signal);
    for (const std::string_view pid : split_words(pids)) {
      EXPECT_TRUE(eventually([&] { return !is_running(std::stoi(std::string(pid))); })) << signal;
    }
    if (signal != SIGKILL) expect_restored(signal == 0 ? "0." : "143.");
  }
}

TEST_F(Screen, NoCredentialFromATranscriptOrACommandLineGetsOut) {
  // Each key's body starts with LEAK, which no output may hold.
  const auto key = [](const std::string& prefix) {
    return prefix + "LEAK0" + std::string(60, 'k');
  };
  machine.script("claude", "cat >>\"$HOME/asked\"; echo 'Rotate " + key("hf_") + "'");
  const std::string prompt = "use " + key("AIza") +
                             " with sk-learn, then curl -H 'Authorization: Bearer\t" + key("") +
                             "' " + key("sk-proj-");
  const std::string reply = "Stored -----BEGIN PRIVATE KEY-----\nMIIE" + key("") +
                            "\n-----END PRIVATE KEY----- and " + key("whsec_");
  // A password, and a setting's value, have no shape of their own: their name tells. The
  // prompts hold them in two parts, so that the screen, which cuts each line, shows all.
  const std::string address = "postgres://admin:LEAKWord42x@db:5432/x";
  const std::string named =
      "DB_PASSWORD='LEAK-s3cr3t-Val' API_KEY=LEAKSecretValue42 --password=LEAK2hunter2";
  const auto family = machine.start(
      "claude",
      {"--", machine.stand_in("server"), "--token=" + key("xapp-1-"), address,
       "--password=LEAK2hunter2", "API_KEY=LEAKSecretValue42", "DB_PASSWORD='LEAK-s3cr3t-Val'"},
      "/");
  const std::string hidden_address = "postgres://admin:[REDACTED]@db:5432/x";
  const std::string hidden_named =
      "DB_PASSWORD=[REDACTED] API_KEY=[REDACTED] --password=[REDACTED]";
  const int now = seconds_since_noon();
  ClaudeSession{.pid = family[0].pid, .started_at_ms = just_now_ms()}.write(
      machine.home,
      prompt_record(prompt, now) + assistant_record({text_block(reply), now}) +
          prompt_record("send Bearer\u00a0" + key("") + " and ghp_LEAK1\u200b" + key(""), now) +
          assistant_record({tool_block("Bash", "command", "export K=" + key("sk-")), now}) +
          prompt_record(address, now) + prompt_record(named, now));

  const std::string json = machine.orvex({"--json"}).out;
  EXPECT_THAT(
      json,
      HasSubstr(
          "use [REDACTED] with sk-learn, then curl -H 'Authorization: [REDACTED] [REDACTED]"));
  EXPECT_THAT(json, HasSubstr("Stored [REDACTED] and [REDACTED]"));
  EXPECT_THAT(json, HasSubstr("send [REDACTED] and [REDACTED]"));
  EXPECT_THAT(json, HasSubstr("Bash export K=[REDACTED]"));
  EXPECT_THAT(json, HasSubstr("--token=[REDACTED] " + hidden_address +
                              " --password=[REDACTED] API_KEY=[REDACTED] DB_PASSWORD=[REDACTED]"));
  EXPECT_THAT(json, HasSubstr("\"text\": \"" + hidden_address + "\""));
  EXPECT_THAT(json, HasSubstr("\"text\": \"" + hidden_named + "\""));
  const std::string once = machine.orvex({"--once"}).out;
  EXPECT_THAT(once, HasSubstr("Rotate [REDACTED]"));
  EXPECT_THAT(once, HasSubstr("server --token=[REDACTED] " + hidden_address));
  const std::string asked = machine.home.read("asked");
  EXPECT_THAT(asked, HasSubstr("User message: use [REDACTED] with sk-learn"));
  EXPECT_THAT(machine.home.read(".cache/orvex/summaries.json"), HasSubstr("Rotate [REDACTED]"));
  launch("");
  EXPECT_TRUE(tmux.shows("Rotate [REDACTED]"));
  EXPECT_TRUE(tmux.shows("U " + hidden_address));
  EXPECT_TRUE(tmux.shows("U " + hidden_named));
  for (const std::string& output :
       {json, once, asked, machine.home.read(".cache/orvex/summaries.json"), tmux.screen()}) {
    EXPECT_THAT(output, Not(HasSubstr("LEAK"))) << output;
  }
}

TEST_F(Screen, RefreshesByItselfAndSeesABusyChild) {
  launch("");
  start_claude({"--", machine.stand_in("compiler"), "spin"});
  EXPECT_TRUE(tmux.shows("● Exec"));
}

TEST_F(Screen, SparesAProcessThatTookTheAgentsPidBetweenThePresses) {
  if (!owns_process_table())
    GTEST_SKIP() << "only in a process table of its own can a pid be handed on";
  const Pid pid = start_claude()[0].pid;
  launch("");
  tmux.press('x');
  ASSERT_TRUE(tmux.shows("Press x again to kill: PID"));
  machine.end(pid);
  const std::string folder = fmt::format("/proc/{}", pid);
  ASSERT_TRUE(eventually([&] { return ::access(folder.c_str(), F_OK) != 0; }));
  // In this private process table the next pid can be chosen. The shell that starts the
  // stand-in comes first.
  std::ofstream("/proc/sys/kernel/ns_last_pid") << pid - 2;
  if (machine.start("claude", {}, "/")[0].pid != pid) GTEST_SKIP() << "the pid was taken";
  // The row may still show the ended agent, or a refresh may have shown the newcomer.
  tmux.press('x');
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(is_running(pid)) << tmux.screen();
}

TEST_F(Screen, APasteIsNoCommand) {
  const Pid pid = start_claude()[0].pid;
  launch("");
  tmux.run({"set-buffer", "fix the index quickly"});
  tmux.run({"paste-buffer", "-p"});
  tmux.type("/");
  tmux.run({"paste-buffer", "-p"});
  EXPECT_TRUE(tmux.shows("fix the index quickly"));
  EXPECT_TRUE(is_running(pid));
  EXPECT_FALSE(machine.home.exists(".config/orvex/config.toml"));

  tmux.type("\rq");
  expect_restored("0.");
  tmux.run({"paste-buffer", "-p"});
  EXPECT_TRUE(tmux.shows("fix the index quickly"));
  EXPECT_THAT(tmux.screen(), Not(HasSubstr("200~")));
}

TEST_F(Screen, JumpsToTheAgentsPane) {
  tmux.run({"new-window", "-d", "-t", "main:3", "/bin/sh"});
  tmux.run({"split-window", "-d", "-t", "main:3", "/bin/sh", "-c",
            machine.stand_in("claude") + " >agent; true"});
  ASSERT_TRUE(eventually([&] { return !machine.home.read("agent").empty(); }));
  ClaudeSession{.pid = static_cast<Pid>(std::stoi(machine.home.read("agent"))),
                .started_at_ms = just_now_ms()}
      .write(machine.home);

  launch("--exit-on-jump");
  machine.script("tmux",
                 R"([ "$1" = select-window ] || exec tmux "$@"; echo "no window" >&2; exit 1)");
  tmux.type("\r");
  EXPECT_TRUE(tmux.shows("tmux: no window"));
  machine.script("tmux",
                 R"([ "$1" = switch-client ] || exec tmux "$@"; echo "read-only" >&2; exit 1)");
  tmux.type("\r");
  EXPECT_TRUE(tmux.shows("tmux: read-only"));
  machine.script("tmux", "sleep 100");
  tmux.type("\r");
  EXPECT_TRUE(tmux.shows("(timed out)"));

  machine.script("tmux", R"(exec tmux "$@")");
  tmux.type("\r");
  expect_restored("0.");
  EXPECT_EQ(tmux.run({"display-message", "-p", "-t", "main:", "#{window_index}.#{pane_index}"}),
            "3.1");
}

}  // namespace
}  // namespace orvex::test
