#include <fmt/core.h>
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "base/numbers.h"
#include "base/text.h"
#include "collector/opencode/opencode_collector.h"
#include "support/linux/machine.h"
#include "support/linux/tmux.h"
#include "support/processes.h"
#include "support/scoped_env.h"
#include "support/token_counts.h"
#include "support/wait.h"

namespace orvex::test {
namespace {

using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

class OpenCode : public testing::Test {
 protected:
  OpenCode() {
    machine.home.make_folder(".local/share/opencode");
    // A query waits "delay" seconds, and while "hold" is there it keeps its answer back.
    machine.script("sqlite3",
                   fmt::format(R"sh(echo "$1" >>"${{0%/*}}/calls"; [ "$1" = -readonly ] ||
        exec sqlite3 "$@"; sleep "$(cat {0}/delay 2>/dev/null || echo 0)"
      [ -e {0}/hold ] || exec sqlite3 "$@"; out=$(sqlite3 "$@") || exit
      echo $$ >{0}/held; while [ -e {0}/hold ]; do sleep 0.01; done; printf '%s\n' "$out")sh",
                               machine.home.path()));
    sql(fmt::format(R"(PRAGMA journal_mode = WAL;
        CREATE TABLE project (id, name);
        CREATE TABLE message (id, session_id, time_created, data);
        CREATE TABLE session (id, title, directory, version, time_created, time_updated,
                              project_id, parent_id);
        INSERT INTO session VALUES
          ('ses_1', 'Use ghp_0123456789abcdefghijklmnopqrstuvwxyz' || char(27), '{0}', '1.0', 5, unixepoch() * 1000, 'p', NULL);)",
                    folder));
    add_reply(1000, 0, true);
    add_reply(6, 19'000, true);
  }

  /// As while OpenCode runs, what is committed stays in the write-ahead log.
  void sql(const std::string& statements) {
    const auto result =
        machine.run({"sqlite3", "-cmd", ".dbconfig no_ckpt_on_close on", database, statements});
    ASSERT_TRUE(result.success) << result.err;
  }

  void add_reply(int input, int cache_read, bool completed) {
    sql(fmt::format(R"(INSERT INTO message SELECT count(*), 'ses_1', count(*),
        '{{"role":"assistant","modelID":"big","providerID":"acme","time":{{{}}},
           "tokens":{{"input":{},"output":{},"cache":{{"read":{},"write":0}}}}}}' FROM message)",
                    completed ? R"("completed":1)" : "", input, completed ? 994 : 0, cache_read));
  }

  /// The queries that follow keep their answers until `release`.
  void hold() const { machine.home.write("hold", ""); }

  /// The pid of the query that keeps its answer, once there is one.
  Pid held() const {
    EXPECT_TRUE(eventually([&] { return !machine.home.read("held").empty(); }));
    return std::stoi(machine.home.read("held"));
  }

  void release() const {
    machine.home.remove("hold");
    machine.home.remove("held");
  }

  json::Value only_session() {
    const auto sessions = items_of(machine.snapshot()["sessions"]);
    EXPECT_EQ(sessions.size(), 1U);
    return sessions.at(0);
  }

  /// As a prompt does, after every terminal has started.
  void use_session() { sql("UPDATE session SET time_updated = unixepoch() * 1000 + 5000"); }

  std::size_t queries() const {
    const auto calls = platform::read_file(machine.env.at("PATH") + "/calls");
    return calls ? std::ranges::count(*calls, 'y') : 0;  // of "-readonly"
  }

  Machine machine;
  Path folder = machine.home.make_folder("wiki");
  Path database = machine.home.path(".local/share/opencode/opencode.db");
};

TEST_F(OpenCode, ASessionShowsItsNewestMessageAndNeverASubagentsRow) {
  const Pid pid = machine.start("opencode", {}, folder)[0].pid;
  sql("UPDATE session SET time_updated = time_updated + 600000;"
      "INSERT INTO session SELECT 'sub' || value, title, directory, version, 6, time_updated + 1,"
      "  'p', session.id FROM session, generate_series(1, 20)");
  json::Value session = only_session();
  EXPECT_EQ(session["pid"].u64(), pid);
  EXPECT_EQ(session["session_id"].text(), "ses_1");
  EXPECT_EQ(session["summary"].text(), "Use [REDACTED]");
  EXPECT_EQ(session["model"].text(), "acme/big");
  EXPECT_EQ(session["status"].text(), "Waiting");
  EXPECT_EQ(session["total_tokens"].u64(), 21'994U);

  add_reply(0, 0, false);
  session = only_session();
  EXPECT_EQ(session["status"].text(), "Thinking");
  EXPECT_EQ(session["context_percent"].number(), 10.0);
}

TEST_F(OpenCode, AMessageWithOddDataCountsAsNoneAndTheOthersAreRead) {
  machine.start("opencode", {}, folder);
  const auto reply = [](std::string_view input) {
    return fmt::format(R"('{{"role":"assistant","tokens":{{"input":{}}}}}')", input);
  };
  std::vector<WrittenCount> counts = WRITTEN_COUNTS;
  counts.push_back({"9223372036854775807", 0, 0});
  for (const auto& [written, once, total] : counts) {
    SCOPED_TRACE(written);
    sql(
        fmt::format("INSERT INTO message VALUES ('odd1', 'ses_1', 100, {0}),"
                    "  ('odd2', 'ses_1', 101, {0});",
                    reply(written)));
    const json::Value session = only_session();
    EXPECT_EQ(session["total_tokens"].u64(), 21'994 + 2 * once);
    // A count that one request could hold, but not in a hundred windows.
    EXPECT_EQ(session["context_percent"].number(), once != 0 ? 0.0 : 10.0);
    sql("DELETE FROM message WHERE id LIKE 'odd%'");
  }
  sql("INSERT INTO message VALUES ('odd', 'ses_1', 100, 'not JSON')");
  EXPECT_EQ(only_session()["total_tokens"].u64(), 21'994U);
  sql("DELETE FROM message WHERE id = 'odd'");
  // SQLite stores 9e999 as infinity, which its JSON output cannot show as a number.
  const struct {
    std::string odd;
    std::string undo;
    std::string model;
  } cases[] = {
      {"UPDATE session SET version = 9e999, time_created = 9e999",
       "UPDATE session SET version = '1.0', time_created = 5", "acme/big"},
      {"UPDATE session SET time_updated = 9e999",
       "UPDATE session SET time_updated = unixepoch() * 1000", "acme/big"},
      {"INSERT INTO session VALUES ('ses_0', 'other', '/far', '1.0', 9e999, 9e999, 'p', NULL),"
       "  (9e999, 9e999, 9e999, 9e999, 9e999, 9e999, 'p', NULL)",
       "DELETE FROM session WHERE id <> 'ses_1'", "acme/big"},
      {R"(INSERT INTO message VALUES ('odd', 'ses_1', 100,
          '{"role":"assistant","modelID":1e999,"providerID":"acme"}'))",
       "DELETE FROM message WHERE id = 'odd'", "-"},
      {R"(INSERT INTO message VALUES ('odd', 'ses_1', 100,
          '{"role":"assistant","modelID":[1],"providerID":{"a":[1,2]}}'))",
       "DELETE FROM message WHERE id = 'odd'", "-"},
  };
  for (const auto& [odd, undo, model] : cases) {
    SCOPED_TRACE(odd);
    sql(odd);
    const json::Value session = only_session();
    EXPECT_EQ(session["total_tokens"].u64(), 21'994U);
    EXPECT_EQ(session["model"].text(), model);
    sql(undo);
  }
}

TEST_F(OpenCode, AContextThatNoRequestCouldHoldIsNone) {
  machine.start("opencode", {}, folder);
  for (const auto& [parts, context, percent] : WRITTEN_CONTEXTS) {
    SCOPED_TRACE(context);
    sql(fmt::format(R"(INSERT INTO message VALUES ('big', 'ses_1', 100,
        '{{"role":"assistant","modelID":"big[1m]",
           "tokens":{{"input":{},"output":0,"cache":{{"read":{},"write":{}}}}}}}'))",
                    parts[0], parts[1], parts[2]));
    EXPECT_EQ(only_session()["context_percent"].number(), percent);
    sql("DELETE FROM message WHERE id = 'big'");
  }
}

TEST_F(OpenCode, AFolderNamedWithControlsIsListedWholeAndShownClean) {
  const std::string odd =
      "odd\x1b[7m\xc2\x9b"
      "5m\xe2\x80\xae"
      "end";
  const std::string clean = "odd[7m5mend";
  const Path odd_folder = machine.home.make_folder(odd);
  sql("UPDATE session SET directory = '" + odd_folder + "'");
  machine.start("opencode", {}, odd_folder);

  const auto json = machine.orvex({"--json"});
  const auto once = machine.orvex({"--once"});
  for (const std::string_view removed : {"\x1b", "\xc2\x9b", "\xe2\x80\xae"}) {
    EXPECT_FALSE(contains(json.out, removed));
    EXPECT_FALSE(contains(once.out, removed));
  }
  EXPECT_TRUE(contains(once.out, clean + "(ses_1)")) << once.out;
  const json::Value session = only_session();
  EXPECT_EQ(session["cwd"].text(), odd_folder);
  EXPECT_EQ(session["project_name"].text(), clean);

  machine.allow("tmux");
  const Tmux tmux(machine, 160, 48);
  tmux.type(shell_word(ORVEX_PROGRAM) + "\r");
  EXPECT_TRUE(tmux.shows(clean + " "));
  EXPECT_TRUE(tmux.shows(machine.home.path(clean)));
  tmux.type("q");
}

TEST_F(OpenCode, AnOlderSchemaIsReadAndTheUsersShellSettingsAreNot) {
  machine.start("opencode", {}, folder);
  sql("ALTER TABLE session DROP COLUMN parent_id");
  // The shell finds the real home whatever HOME says, so the test's own file takes that place.
  machine.script("sqlite3",
                 "exec sqlite3 -init " + machine.home.write("rc", ".print hello") + R"( "$@")");
  EXPECT_EQ(only_session()["total_tokens"].u64(), 21'994U);
}

TEST_F(OpenCode, AFolderArgumentGoesBeforeTheWorkingFolder) {
  machine.start("opencode", {machine.home.make_folder("wiki-2")}, folder);
  const Pid pid = machine.start("opencode", {"-m", "wiki-2", "wiki/"}, machine.home.path())[0].pid;
  EXPECT_EQ(only_session()["pid"].u64(), pid);
}

TEST_F(OpenCode, AnotherUsersTerminalInTheFolderNeverHasTheSessionNorEndsForIt) {
  if (const auto missing = cannot_run_as(1000)) GTEST_SKIP() << *missing;
  const std::string other_user = "user=1000";
  const Pid earlier = machine.start("opencode", {other_user}, folder)[0].pid;
  use_session();
  EXPECT_THAT(items_of(machine.snapshot()["sessions"]), IsEmpty());
  const Pid own = machine.start("opencode", {}, folder)[0].pid;
  use_session();
  EXPECT_EQ(only_session()["pid"].u64(), own);
  machine.end(earlier);
  const Pid later = machine.start("opencode", {other_user}, folder)[0].pid;
  use_session();
  EXPECT_EQ(only_session()["pid"].u64(), own);

  machine.allow("tmux");
  const Tmux tmux(machine, 160, 48);
  tmux.type(shell_word(ORVEX_PROGRAM) + "\r");
  ASSERT_TRUE(tmux.shows(fmt::format("OC {}", own)));
  tmux.press('x');
  // Alone in being this user's, it is no guess.
  ASSERT_TRUE(tmux.shows(fmt::format("Press x again to kill: PID {}", own)));
  EXPECT_THAT(tmux.screen(), Not(HasSubstr("another session's")));
  EXPECT_TRUE(tmux.press_x_until("0 sessions"));
  EXPECT_FALSE(is_running(own));
  EXPECT_TRUE(is_running(later));
}

TEST_F(OpenCode, IsQueriedOnlyWhileItRunsAndItsDatabaseChanges) {
  const ScopedEnv path("PATH", machine.env["PATH"]);
  OpenCodeCollector collector(machine.home.user_folders());
  Now later = platform::read_clock();
  later.unix_ms += 600'000;
  EXPECT_THAT(collector.collect(snapshot_of({}, later)), IsEmpty());
  EXPECT_EQ(queries(), 0U);

  auto running = snapshot_of({{.command = "opencode " + folder, .pid = 5'000'001}}, later, false);
  // A tick shows the answer that has come before it.
  const auto answered = [&] {
    collector.collect(running);
    collector.wait(std::chrono::seconds(30));
    ProcessSnapshot next = running;
    next.full_tick = false;
    return collector.collect(next);
  };
  EXPECT_EQ(answered().size(), 1U);
  running.full_tick = true;
  EXPECT_EQ(answered().size(), 1U);
  EXPECT_EQ(queries(), 1U);

  add_reply(0, 0, false);
  running.full_tick = false;
  EXPECT_EQ(answered().at(0).status, SessionStatus::Thinking);
  EXPECT_EQ(queries(), 2U);
  EXPECT_EQ(answered().at(0).turn_count, 2U) << "the totals wait for a full tick";
  sql("DROP TABLE project");
  running.full_tick = true;
  EXPECT_EQ(answered().size(), 1U) << "the last good rows stay";
  const std::size_t until_failure = queries();
  sql("CREATE TABLE project (id, name)");
  running.full_tick = false;
  answered();
  EXPECT_EQ(queries(), until_failure);
  running.full_tick = true;
  EXPECT_EQ(answered().at(0).turn_count, 3U);

  hold();
  add_reply(0, 0, true);
  EXPECT_EQ(collector.collect(running).at(0).status, SessionStatus::Thinking);
  held();
  std::filesystem::rename(database, database + ".gone");
  EXPECT_THAT(collector.collect(running), IsEmpty());
  release();
  EXPECT_THAT(answered(), IsEmpty()) << "nor does the late answer bring it back";
}

TEST_F(OpenCode, AKeyIsAnsweredWhileAQueryRunsAndTheLastAnswerIsShownUntilTheNext) {
  machine.start("opencode", {}, folder);
  const Tmux tmux(machine, 160, 48);
  tmux.type(shell_word(ORVEX_PROGRAM) + "\r");
  ASSERT_TRUE(tmux.shows("Use [REDACTED]"));
  hold();
  sql("UPDATE session SET title = 'Second thoughts'");
  const Pid query = held();
  tmux.type("?");
  EXPECT_TRUE(tmux.shows("Keybindings"));
  EXPECT_TRUE(is_running(query));
  tmux.type("?");
  EXPECT_TRUE(tmux.drops("Keybindings"));
  EXPECT_THAT(tmux.screen(), testing::HasSubstr("Use [REDACTED]"));
  release();
  EXPECT_TRUE(tmux.shows("Second thoughts"));

  hold();
  sql("UPDATE session SET title = 'Third'");
  const Pid last = held();
  tmux.type("q");
  EXPECT_TRUE(eventually([&] { return !is_running(last); })) << "it ends with the program";
  release();
}

TEST_F(OpenCode, AModeThatPrintsOnceWaitsForASlowQueryAsForGit) {
  machine.home.write("delay", "6");
  machine.start("opencode", {}, folder);
  EXPECT_EQ(only_session()["session_id"].text(), "ses_1");
}

TEST_F(OpenCode, AMissingShellIsReportedOnce) {
  machine.env["PATH"] = machine.home.make_folder("empty");
  const auto result = machine.orvex({"--once"});
  EXPECT_TRUE(result.success);
  EXPECT_THAT(result.err, testing::StartsWith("orvex: OpenCode database found at " + database));
  EXPECT_EQ(std::ranges::count(result.err, '\n'), 1);
}

}  // namespace
}  // namespace orvex::test
