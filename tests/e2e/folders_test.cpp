/*
 * Starts one session of each of three agents in folders with awkward names and checks that the
 * snapshot lists them all. Each agent's own records are written in its own form: a session file
 * for claude, a rollout for codex and database rows for opencode. The rows are gathered in the
 * loop and inserted together before the one snapshot is taken.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include "support/claude_files.h"
#include "support/codex_files.h"
#include "support/linux/machine.h"

namespace orvex::test {
namespace {

using testing::UnorderedElementsAreArray;

// The name the folder has on disk can differ from what the agent writes down, so the two are kept
// apart.
struct OddFolder {
  /// Relative to the home folder.
  std::string name;
  /// As the agents record it, relative to the home folder.
  std::string recorded;
  // The name to be shown: without a trailing slash or control characters, and otherwise whole.
  std::string project_name;
};

// Only the control character itself is dropped: the escape byte goes but "[31m" stays. The bytes
// c2 9b are the control character U+009B, and e2 80 ae are U+202E, which reverses the direction of
// text. The last name checks that 200 characters are not cut short.
const std::vector<OddFolder> ODD_FOLDERS = {
    {"front\\back", "front\\back", "front\\back"},
    {"proj", "proj/", "proj"},
    {"esc\x1b[31mred", "esc\x1b[31mred", "esc[31mred"},
    {"csi\xc2\x9bx", "csi\xc2\x9bx", "csix"},
    {"bidi\xe2\x80\xaert", "bidi\xe2\x80\xaert", "bidirt"},
    {"new\nline", "new\nline", "newline"},
    // Agents keep the folder as text, in which such a byte becomes U+FFFD.
    {"bad\xff", "bad\xef\xbf\xbd", "bad\xef\xbf\xbd"},
    {std::string(200, 'n'), std::string(200, 'n'), std::string(200, 'n')},
};

/// Each agent's session in each folder is listed, with the folder as recorded and its name cleaned.
TEST(OddFolders, LoseNoSessionAndNoPartOfTheirName) {
  Machine machine;
  machine.allow("sqlite3");
  const Path database = machine.home.make_folder(".local/share/opencode") + "/opencode.db";
  std::string rows;
  std::vector<std::tuple<std::string, std::string, std::string>> expected;
  for (const OddFolder& folder : ODD_FOLDERS) {
    const Path path = machine.home.make_folder(folder.name);
    const Path recorded = machine.home.path(folder.recorded);
    // Three entries are added per folder, so the ids run 0, 3, 6 and so on. The agents share an id
    // within a folder.
    const std::string id = std::to_string(expected.size());
    const Pid claude = machine.start("claude", {}, path)[0].pid;
    ClaudeSession{.pid = claude, .id = id, .cwd = recorded, .started_at_ms = just_now_ms()}.write(
        machine.home);
    const Path rollout = machine.home.write(".codex/sessions/2026/03/05/rollout-" + id + ".jsonl",
                                            meta_record({.id = id, .cwd = recorded}));
    machine.start("codex", {"hold=" + rollout}, path);
    machine.start("opencode", {}, path);
    // The values follow the column order of the session table below. They are put in unescaped,
    // which works because no folder name contains a single quote. The update time is the current
    // time in milliseconds.
    rows += fmt::format("{}('{}', 't', '{}', '1', 5, unixepoch() * 1000, 'p', NULL)",
                        rows.empty() ? "" : ",", id, recorded);
    for (const char* agent : {"claude", "codex", "opencode"}) {
      expected.emplace_back(agent, recorded, folder.project_name);
    }
  }
  // The project table stays empty, so project 'p' has no name to offer and the shown name has to
  // come from the folder. Without the database the comparison below would mean nothing, hence the
  // ASSERT.
  ASSERT_TRUE(machine
                  .run({"sqlite3", database,
                        "CREATE TABLE project (id, name);"
                        "CREATE TABLE message (id, session_id, time_created, data);"
                        "CREATE TABLE session (id, title, directory, version, time_created,"
                        "  time_updated, project_id, parent_id);"
                        "INSERT INTO session VALUES " +
                            rows})
                  .success);

  std::vector<std::tuple<std::string, std::string, std::string>> listed;
  for (const json::Value session : machine.snapshot()["sessions"].items()) {
    listed.emplace_back(session["agent_cli"].text(), session["cwd"].text(),
                        session["project_name"].text());
  }
  // The order is free, but each expected entry must be matched exactly once, so a lost or repeated
  // session fails.
  EXPECT_THAT(listed, UnorderedElementsAreArray(expected));
}

}  // namespace
}  // namespace orvex::test
