#include "collector/codex/pairing.h"

#include <gmock/gmock.h>

#include "support/codex_files.h"
#include "support/processes.h"
#include "support/temp_folder.h"

namespace orvex::test {
namespace {

using testing::ElementsAre;

constexpr std::uint64_t at(int second) { return NOON.unix_ms + second * 1000ULL; }

class Pairing : public testing::Test {
 protected:
  struct Terminal {
    int started;
    std::optional<Path> folder = "/work/shop";
    std::vector<std::string> held;
    bool resumes = false;
  };

  /// A rollout of today's folder, begun at `meta.second`.
  void write(const CodexMeta& meta, int written) {
    if (!home.exists(meta.id)) today.push_back(meta.id);
    home.write(meta.id, meta_record(meta));
    home.set_mtime(meta.id, at(written));
  }
  void write(const std::string& id, int begun, int written) {
    write({.id = id, .second = begun}, written);
  }

  /// One tick; the id of each terminal's session.
  std::vector<std::string> pair(const std::vector<Terminal>& terminals, int second = 1000) {
    std::vector<CodexCandidate> candidates;
    candidates.reserve(terminals.size());
    for (const Terminal& terminal : terminals) {
      candidates.push_back({.pid = static_cast<Pid>(900 - terminal.started),
                            .resumes = terminal.resumes,
                            .started_at_ms = at(terminal.started),
                            .working_folder = terminal.folder,
                            .held = find(terminal.held)});
    }
    pair_rollouts(candidates, find(today), find(served), {.unix_ms = at(second)});
    std::vector<std::string> ids(candidates.size());
    std::ranges::transform(candidates, ids.begin(), [](const CodexCandidate& candidate) {
      return candidate.rollout == nullptr ? "" : candidate.rollout->state().session_id;
    });
    store.end_tick();
    return ids;
  }

  std::vector<Rollout*> find(const std::vector<std::string>& ids) {
    std::vector<Rollout*> found(ids.size());
    std::ranges::transform(ids, found.begin(), [&](auto& id) { return store.find(home.path(id)); });
    return found;
  }

  TempFolder home;
  RolloutStore store;
  std::vector<std::string> today;
  std::vector<std::string> served;
};

const std::string SUBAGENT = R"(,"source":{"subagent":"review"})";

TEST_F(Pairing, AnOpenFileGoesBeforeTheFolderAndTheFolderBeforePosition) {
  write("held", 1, 2);
  write({.id = "helper", .second = 60, .more = SUBAGENT}, 60);
  write({.id = "blog", .cwd = "/work/blog/", .second = 50}, 50);
  write({.id = "elsewhere", .cwd = "/other", .second = 40}, 40);
  EXPECT_THAT(pair({{10, "/work/blog", {"helper", "held"}}, {20, "/work/blog"}, {30, {}}, {35}}),
              ElementsAre("held", "blog", "", "elsewhere"));
}

TEST_F(Pairing, NoTerminalIsGivenWhatCannotBeItsOwn) {
  write("ended-before", 1, 9);
  write({.id = "desktop", .second = 20, .originator = "Codex Desktop"}, 20);
  write({.id = "mcp", .second = 20, .more = R"(,"source":"mcp")"}, 20);
  write({.id = "exec", .second = 20, .more = R"(,"source":"exec")"}, 20);
  write({.id = "helper", .second = 20, .more = SUBAGENT}, 20);
  EXPECT_THAT(pair({{10}}), ElementsAre(""));
}

TEST_F(Pairing, AnEarlierDaysRolloutIsFoundThroughItsServerAndOnlyByFolder) {
  write("old", 1, 50);
  served = std::exchange(today, {});
  EXPECT_THAT(pair({{10}, {20, "/work/blog"}}), ElementsAre("old", ""));
}

TEST_F(Pairing, TerminalsPairInOrderOfStartingWhoeverWroteLast) {
  for (const std::optional<Path>& folder : {std::optional<Path>("/work/shop"), {}}) {
    for (const int written : {100, 200, 300}) {
      write("a", 12, written);
      write("b", 13, 400 - written);
      EXPECT_THAT(pair({{10, folder}, {11, folder}}), ElementsAre("a", "b"));
    }
  }
}

TEST_F(Pairing, ATerminalWithoutAPromptTakesNoNeighboursSession) {
  write("b", 21, 100);
  EXPECT_THAT(pair({{10}, {20}, {30}}), ElementsAre("", "b", ""));
}

TEST_F(Pairing, ANewSessionGoesToTheTerminalThatFellSilent) {
  write("a", 25, 60);
  write("b", 31, 50);
  write("new", 70, 80);
  EXPECT_THAT(pair({{10}, {30}, {75, "/work/blog"}}), ElementsAre("new", "b", ""));
  write("a", 25, 90);
  EXPECT_THAT(pair({{10}, {30}}), ElementsAre("a", "new")) << "the guess is corrected";
}

TEST_F(Pairing, AResumedSessionGoesToAFreeTerminalOrReplacesASilentOne) {
  write("a", 11, 20);
  write("old", 1, 100);
  EXPECT_THAT(pair({{10}, {90}}), ElementsAre("a", "old"));
  write("old", 1, 1100);
  EXPECT_THAT(pair({{10}}, 1100), ElementsAre("old"));
}

TEST_F(Pairing, ASessionEndsWithItsTerminal) {
  write("a", 11, 15);
  write("b", 21, 100);
  EXPECT_THAT(pair({{10}, {20}}, 100), ElementsAre("a", "b"));
  write("b", 21, 101);
  EXPECT_THAT(pair({{10}}, 102), ElementsAre("a"));
  EXPECT_THAT(pair({{10}, {103}}, 104), ElementsAre("a", ""));
  write("b", 21, 105);
  EXPECT_THAT(pair({{10}, {.started = 104, .resumes = true}}, 106), ElementsAre("a", "b"));
}

}  // namespace
}  // namespace orvex::test
