#include "collector/pairing.h"

#include <gmock/gmock.h>

namespace orvex {
namespace {

constexpr const char* SHOP = "/work/shop";
constexpr const char* BLOG = "/work/blog";

/// Times are seconds here, and a terminal's start is also its pid.
Terminal at(Pid started, std::optional<Path> folder = SHOP) {
  return {.pid = started, .started_at_ms = started, .folder = std::move(folder)};
}

Terminal holding(Terminal terminal, std::string id) {
  terminal.held_id = std::move(id);
  return terminal;
}

Terminal resuming(Terminal terminal, std::string id = "") {
  terminal.resumes = true;
  terminal.named_id = std::move(id);
  return terminal;
}

Terminal running_exec(Terminal terminal) {
  terminal.exec_mode = true;
  return terminal;
}

enum Marks { SERVED = 1, RUNNING = 2, EXEC = 4, CLI = 8 };

RecordedSession session(std::string id, std::uint64_t begun, std::uint64_t used, int marks = 0,
                        Path folder = SHOP) {
  return {std::move(id),
          std::move(folder),
          begun,
          used,
          used,
          (marks & SERVED) != 0,
          (marks & RUNNING) != 0,
          (marks & EXEC) != 0,
          (marks & CLI) != 0};
}

struct Refresh {
  std::vector<Terminal> terminals;
  std::vector<RecordedSession> sessions;
  /// Each terminal's session or "-", with "?" for a guess.
  std::string expected;
  std::uint64_t now = 1000;
};

struct Case {
  const char* story;
  AgentCli agent;
  std::vector<Refresh> refreshes;
};

using enum AgentCli;

// clang-format off
const std::vector<Case> CASES = {
  {"an open file goes before the folder, and position serves only without a folder", Codex, {
    {{holding(at(10, BLOG), "held"), at(20, BLOG), at(30, {}), at(35)},
     {session("held", 1, 2), session("blog", 50, 50, 0, "/work/blog/"),
      session("elsewhere", 40, 40, 0, "/other")}, "held blog? elsewhere -"}}},
  {"nothing is given that cannot be the terminal's own", Codex, {
    {{at(10)}, {session("ended", 1, 9), session("exec", 20, 20, EXEC),
                session("finished", 20, 20, 0, BLOG)}, "-"}}},
  {"an exec session stays with its exec terminal when the order of starting is restored", Codex, {
    {{at(10), running_exec(at(11))}, {session("exec", 12, 12, EXEC), session("chat", 13, 13)},
     "chat? exec?"}}},
  {"an exec run never takes up what a new chat of the interactive terminal begins", Codex, {
    {{at(10), running_exec(at(13))},
     {session("chat1", 11, 11, CLI), session("exec", 14, 14, EXEC | RUNNING)}, "chat1? exec?"},
    {{at(10), running_exec(at(13))},
     {session("chat1", 11, 11, CLI), session("exec", 14, 14, EXEC | RUNNING),
      session("chat2", 19, 19, CLI | RUNNING)}, "chat2? exec?"},
    {{running_exec(at(13)), resuming(running_exec(at(20)), "chat1")},
     {session("chat1", 11, 21, CLI | RUNNING), session("exec", 14, 14, EXEC | RUNNING)},
     "exec? chat1"}}},
  {"an earlier day's session is found by its folder", Codex, {
    {{at(10), at(20, BLOG)}, {session("old", 1, 50, SERVED)}, "old -"}}},
  {"terminals pair in order of starting", Codex, {
    {{at(10), at(11)}, {session("a", 12, 100), session("b", 13, 300)}, "a? b?"}}},
  {"whoever wrote last, and without a folder too", Codex, {
    {{at(10, {}), at(11, {})}, {session("a", 12, 300), session("b", 13, 100)}, "a? b?"}}},
  {"a terminal without a prompt takes no neighbour's session", Codex, {
    {{at(10), at(20), at(30)}, {session("b", 21, 100)}, "- b? -"}}},
  {"a new session goes to the terminal that fell silent, and the guess is corrected", Codex, {
    {{at(10), at(30), at(75, BLOG)},
     {session("a", 25, 60), session("b", 31, 50), session("new", 70, 80)}, "new? b? -"},
    {{at(10), at(30)}, {session("a", 25, 90), session("b", 31, 50), session("new", 70, 80)}, "a? b?"},
    {{at(10), at(30)}, {session("a", 25, 90), session("b", 31, 50), session("new", 70, 95)}, "a? new?"}}},
  {"a resumed session goes to a free terminal, or replaces a silent one", Codex, {
    {{at(10), at(90)}, {session("a", 11, 20), session("old", 1, 100)}, "a? old?"},
    {{at(10)}, {session("a", 11, 20), session("old", 1, 100)}, "a?"},
    {{at(10)}, {session("a", 11, 20), session("old", 1, 1100)}, "old"}}},
  {"a session ends with its terminal, until another resumes it", Codex, {
    {{at(10)}, {session("a", 11, 15)}, "a", 18},
    {{at(10), at(20)}, {session("a", 11, 15), session("b", 21, 100)}, "a? b?", 100},
    {{at(10)}, {session("a", 11, 15), session("b", 21, 101)}, "a", 102},
    {{at(10), at(103)}, {session("a", 11, 15), session("b", 21, 101)}, "a? -", 104},
    {{at(10), resuming(at(104))}, {session("a", 11, 15), session("b", 21, 105)}, "a? b?"}}},
  {"a neighbour asked and quit during a long tool", Codex, {
    {{at(10)}, {session("a", 11, 15, SERVED | RUNNING), session("b", 21, 22, SERVED)}, "a?"},
    {{at(10)}, {session("a", 11, 15, SERVED | RUNNING), session("b", 21, 22)}, "a"}}},
  {"what the daemon has let go of is no terminal's", Codex, {
    {{at(10)}, {session("a", 11, 15, SERVED), session("b", 21, 22, SERVED)}, "b?"},
    {{at(10)}, {session("a", 11, 15, SERVED), session("b", 21, 22)}, "a"}}},
  {"the turn of a killed terminal is not that of a younger one", Codex, {
    {{at(20)}, {session("a", 11, 30, SERVED | RUNNING), session("b", 21, 22, SERVED)}, "b?"}}},
  {"an id on the command line holds until the terminal is seen to move on", Codex, {
    {{at(10), resuming(at(20), "old")},
     {session("old", 1, 2), session("a", 11, 15), session("gone", 30, 31, 0, BLOG)}, "a old"},
    {{resuming(at(20), "old")}, {session("old", 1, 2), session("new", 40, 41)}, "new"},
    {{resuming(at(20), "old")}, {session("old", 1, 2), session("new", 40, 41)}, "new"}}},
  {"and is not given up for a session of unknown past", OpenCode, {
    {{resuming(at(20), "old")}, {session("old", 1, 2), session("gone", 30, 31)}, "old"},
    {{resuming(at(20), "old")}, {session("old", 1, 2), session("gone", 30, 31)}, "old"}}},
  {"unless that one is at work", OpenCode, {
    {{resuming(at(20), "old")}, {session("old", 1, 2), session("new", 30, 31, RUNNING)}, "new"}}},
  {"a terminal with an id may have begun the session that its neighbour is given", OpenCode, {
    {{at(10), resuming(at(20), "old")},
     {session("old", 1, 2), session("a", 11, 15), session("new", 30, 31)}, "new? old"}}},
  {"a terminal's own session goes before the turn of a killed neighbour", Codex, {
    {{at(10)}, {session("b", 21, 22, SERVED | RUNNING)}, "b"},
    {{at(10)}, {session("b", 21, 22, SERVED | RUNNING), session("a", 11, 30, SERVED)}, "a"}}},
  {"and at first sight too", Codex, {
    {{at(10)}, {session("b", 21, 22, SERVED | RUNNING), session("a", 11, 30, SERVED)}, "a?"}}},
  {"what a command line rules out or in", Codex, {
    {{{.pid = 1, .folder = SHOP, .without_daemon = true}, {.pid = 2, .folder = BLOG, .roams = true}},
     {session("a", 11, 12, SERVED)}, "- a?"}}},
  {"resuming without an id, before any prompt", Codex, {
    {{resuming(at(20))}, {session("open", 1, 2, SERVED), session("closed", 3, 4)}, "open"}}},
  {"the newest session of a folder, in either spelling, but not of the root", OpenCode, {
    {{at(10, "c:/work"), at(11, "/")},
     {session("root", 1, 5, 0, "/"), session("new", 1, 4, 0, R"(C:\Work\)"),
      session("old", 1, 3, 0, R"(C:\Work\)")}, "new -"}}},
  {"a command line counts only where the folder is unknown, and by whole words", OpenCode, {
    {{{.pid = 1, .folder = "/work/shop2", .command = "opencode /work/shop2"},
      {.pid = 2, .command = "opencode /work/blog"}, {.pid = 3, .command = "opencode /work/shop-api"}},
     {session("shop", 1, 1), session("blog", 1, 1, 0, BLOG)}, "- blog -"}}},
  {"a folder on a command line may be an option's value, in another spelling", OpenCode, {
    {{{.pid = 1, .command = R"(opencode.exe --dir=C:\Work\Blog\)"}},
     {session("blog", 1, 1, 0, R"(c:\work\blog)")}, "blog"}}},
  {"a relative word, such as a prompt's, is no folder at the top, nor one in another case", OpenCode, {
    {{{.pid = 1, .command = "opencode run work"}, {.pid = 2, .command = R"(opencode.exe Work\Blog)"},
      {.pid = 3, .command = "opencode /Work/Blog"}},
     {session("work", 1, 1, 0, "/work"), session("blog", 1, 1, 0, BLOG)}, "- - -"}}},
  {"the program's own folder is not named, but a quoted one through .. is", OpenCode, {
    {{{.pid = 1, .command = R"(C:\Tools\opencode.exe run hi)"},
      {.pid = 2, .command = R"(opencode --dir "C:\My Work\..\..\My Work\x\..\Blog\")"}},
     {session("tools", 1, 1, 0, R"(c:\tools)"), session("blog", 1, 1, 0, R"(C:\My Work\Blog)")},
     "- blog"}}},
  {"left-over terminals do not swap as their sessions are updated", OpenCode, {
    {{at(9), at(8)}, {session("a", 1, 4), session("b", 2, 3)}, "b? a?"},
    {{at(9), at(8)}, {session("a", 1, 4), session("b", 2, 5)}, "b? a?"}}},
  {"a terminal that merely opens takes nothing away", OpenCode, {
    {{at(10)}, {session("a", 20, 21), session("new", 30, 31)}, "new", 35},
    {{at(10), at(40)}, {session("a", 20, 21), session("new", 30, 45)}, "new? a?"},
    {{at(10), at(40)}, {session("a", 20, 21), session("new", 30, 45), session("b", 50, 51)}, "new? b?"}}},
  {"a killed terminal's session goes to no idle neighbour, but to one that continues it", OpenCode, {
    {{at(10), at(20)}, {session("b", 30, 31, RUNNING)}, "- b?", 35},
    {{at(10)}, {session("b", 30, 36, RUNNING)}, "-", 37},
    {{at(10), resuming(at(38))}, {session("b", 30, 36, RUNNING)}, "- b?"}}},
};
// clang-format on

std::string describe(const std::vector<Terminal>& terminals, const SessionPairs& pairs) {
  std::string text;
  for (const Terminal& terminal : terminals) {
    std::string own = "-";
    for (const auto& [id, pair] : pairs) {
      if (pair.pid == terminal.pid) own = id + (pair.is_guess ? "?" : "");
    }
    text += (text.empty() ? "" : " ") + own;
  }
  return text;
}

TEST(Pairing, FollowsTheStrongestEvidence) {
  for (const auto& [story, agent, refreshes] : CASES) {
    SessionPairs pairs;
    for (const Refresh& each : refreshes) {
      // A second look at the same facts must change nothing.
      for (int look = 0; look < 2; ++look) {
        pairs = pair_sessions(agent, each.terminals, each.sessions, pairs, {.unix_ms = each.now});
        EXPECT_EQ(describe(each.terminals, pairs), each.expected)
            << story << ", refresh " << &each - refreshes.data() << ", look " << look;
      }
    }
  }
}

}  // namespace
}  // namespace orvex
