#include "app/summaries.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "collector/cache_dir.h"
#include "platform/files.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/wait.h"

namespace orvex {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

constexpr const char* CACHE_FILE = ".cache/orvex/summaries.json";

/// "s0" to "s{count - 1}", in that order.
std::string many_titles(std::size_t count) {
  std::string many = "{";
  for (std::size_t n = 0; n < count; ++n) many += fmt::format(R"("s{}":"Title",)", n);
  many.back() = '}';
  return many;
}

class SummariesTest : public testing::Test {
 protected:
  test::TempFolder home;
  test::ScopedEnv no_claude{"PATH", home.make_folder("bin")};
  App app{Theme::default_theme(), {}, home.user_folders()};
  Path folder = cache_dir(home.user_folders());
};

TEST(Titles, OnlyAShortSpecificAnswerIsAccepted) {
  const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
      {" \"'Fix login'\"\n", "Fix login"},
      {"Rotate\nghp_0123456789abcdefghijklmnopqrstuvwxyz \x1b[1m", "Rotate [REDACTED] [1m"},
      {std::string(80, 'x'), std::string(80, 'x')},
      {std::string(81, 'x'), std::nullopt},
      {" \n", std::nullopt},
      {"Summarize this", std::nullopt},
      {"- a list", std::nullopt},
      {"The Initial Setup", std::nullopt},
      {"Greetings", std::nullopt}};
  for (const auto& [answer, title] : cases) EXPECT_EQ(accept_title(answer), title) << answer;
}

TEST_F(SummariesTest, ThreeJobsRunAtATimeAndFallBackWithoutClaude) {
  app.sessions = {{.session_id = "silent"},
                  {.session_id = "a", .first_prompt = "A", .first_reply = "unused"},
                  {.session_id = "b", .first_reply = "B"},
                  {.session_id = "c", .first_prompt = "C"},
                  {.session_id = "d", .first_prompt = "D"}};
  schedule_summaries(app);
  EXPECT_THAT(app.summary_pending, ElementsAre("a", "b", "c"));
  app.now.unix_ms = 500;
  EXPECT_EQ(summary_text(app, app.sessions[0]), "—");
  EXPECT_EQ(summary_text(app, app.sessions[1]), "..");
  EXPECT_EQ(summary_text(app, app.sessions[4]), "D");

  ASSERT_TRUE(test::eventually([&] {
    schedule_summaries(app);
    return app.summary_pending.empty() && !summaries_outstanding(app);
  }));
  app.summaries.wait_for_saves(10s);
  EXPECT_THAT(SummaryCache::load(folder).titles,
              ElementsAre(Pair("a", "A"), Pair("b", "B"), Pair("c", "C"), Pair("d", "D")));
}

TEST_F(SummariesTest, TheSecondTimeOutSettlesForTheFallback) {
  const auto time_out = [&] {
    app.summary_channel.send({"a", "fallback", std::nullopt});
    schedule_summaries(app);
  };
  time_out();
  EXPECT_THAT(app.summaries.titles, IsEmpty());
  time_out();
  EXPECT_THAT(app.summaries.titles, ElementsAre(Pair("a", "fallback")));
}

TEST_F(SummariesTest, ASaveKeepsWhatAnotherInstanceStored) {
  home.write(CACHE_FILE, R"({"a":"Theirs","b":"Theirs"})");
  app.summary_channel.send({"a", "", "Ours"});
  schedule_summaries(app);
  app.summaries.wait_for_saves(10s);
  EXPECT_EQ(home.read(CACHE_FILE), R"({"b":"Theirs","a":"Ours"})");
}

TEST_F(SummariesTest, LoadingPurgesStaleTitles) {
  home.write(CACHE_FILE, R"({"a":"Go\u001bod","b":"Cut…","c":"You are a conversation title"})");
  EXPECT_THAT(SummaryCache::load(folder).titles, ElementsAre(Pair("a", "Good")));
  EXPECT_EQ(home.read(CACHE_FILE), R"({"a":"Good"})");
}

TEST_F(SummariesTest, WhatCanBeReadIsKeptAndAFileWithNoTitlesIsReplaced) {
  // Each file is loaded, then one title is stored.
  const std::vector<std::tuple<std::string, std::string, std::size_t, std::string>> cases = {
      {"an odd entry", R"({"a":"A","b":1,"c":"C"})", 2, R"({"a":"A","c":"C","e":"E"})"},
      {"over 16 MiB", std::string(17 << 20, ' ') + R"({"a":"A"})", 1, R"({"a":"A","e":"E"})"},
      {"empty", "", 0, R"({"e":"E"})"},
      {"blank", " \n", 0, R"({"e":"E"})"},
      {"an array", R"(["x"])", 0, R"({"e":"E"})"},
      {"not JSON", R"({"a":)", 0, R"({"e":"E"})"}};
  for (const auto& [kind, content, loaded, saved] : cases) {
    home.write(CACHE_FILE, content);
    SummaryCache cache = SummaryCache::load(folder);
    EXPECT_EQ(cache.titles.size(), loaded) << kind;
    cache.store("e", "E");
    cache.wait_for_saves(10s);
    EXPECT_EQ(home.read(CACHE_FILE), saved) << kind;
  }
}

#ifndef _WIN32
TEST_F(SummariesTest, AFileThatCannotBeOpenedIsLeftAlone) {
  home.make_folder(".cache/orvex");
  ASSERT_EQ(::mkfifo(home.path(CACHE_FILE).c_str(), 0600), 0);
  SummaryCache cache = SummaryCache::load(folder);
  cache.store("e", "E");
  cache.wait_for_saves(10s);
  EXPECT_EQ(platform::entry_info(home.path(CACHE_FILE))->kind, platform::FileKind::Other);
}
#endif

TEST_F(SummariesTest, ATitleThatCouldNotBeSavedIsSavedWithTheNext) {
  home.write(".cache/orvex", "in the way of the folder");
  SummaryCache cache = SummaryCache::load(folder);
  cache.store("a", "A");
  cache.wait_for_saves(10s);
  home.remove(".cache/orvex");
  cache.store("b", "B");
  cache.wait_for_saves(10s);
  EXPECT_EQ(home.read(CACHE_FILE), R"({"a":"A","b":"B"})");
}

TEST_F(SummariesTest, TwoInstancesSavingAtOnceKeepEachOthersTitles) {
  // A full file makes each save long enough for two to overlap.
  home.write(CACHE_FILE, many_titles(SummaryCache::MAX_TITLES));
  SummaryCache ours = SummaryCache::load(folder);
  SummaryCache theirs = SummaryCache::load(folder);
  for (int round = 0; round < 20; ++round) {
    ours.store(fmt::format("ours{}", round), "Ours");
    theirs.store(fmt::format("theirs{}", round), "Theirs");
    ours.wait_for_saves(10s);
    theirs.wait_for_saves(10s);
    const auto saved = SummaryCache::load(folder).titles;
    EXPECT_TRUE(saved.contains(fmt::format("ours{}", round))) << round;
    EXPECT_TRUE(saved.contains(fmt::format("theirs{}", round))) << round;
  }
}

TEST_F(SummariesTest, TheFileKeepsTheNewestTitles) {
  home.write(CACHE_FILE, many_titles(SummaryCache::MAX_TITLES + 10));
  SummaryCache cache = SummaryCache::load(folder);
  EXPECT_EQ(cache.titles.size(), SummaryCache::MAX_TITLES);
  EXPECT_FALSE(cache.titles.contains("s9"));
  // One stored again is as new as any.
  cache.store("s0", "Again");
  cache.wait_for_saves(10s);
  const auto saved = SummaryCache::load(folder).titles;
  EXPECT_EQ(saved.size(), SummaryCache::MAX_TITLES);
  EXPECT_FALSE(saved.contains("s10"));
  EXPECT_EQ(saved.at("s0"), "Again");
  EXPECT_EQ(saved.at("s11"), "Title");
}

TEST_F(SummariesTest, MemoryKeepsAsManyTitlesAsTheFileAndThoseOnTheScreen) {
  home.write(CACHE_FILE, many_titles(SummaryCache::MAX_TITLES));
  app.summaries = SummaryCache::load(folder);
  app.sessions = {{.session_id = "s0"}};
  for (int number = 0; number < 10; ++number) {
    app.summary_channel.send({fmt::format("new{}", number), "", "New"});
  }
  schedule_summaries(app);
  const auto& titles = app.summaries.titles;
  EXPECT_EQ(titles.size(), SummaryCache::MAX_TITLES);
  EXPECT_TRUE(titles.contains("s0")) << "on the screen";
  EXPECT_FALSE(titles.contains("s10"));
  EXPECT_TRUE(titles.contains("s11"));
  EXPECT_TRUE(titles.contains("new9"));

  app.summaries.wait_for_saves(10s);
  const auto saved = SummaryCache::load(folder).titles;
  EXPECT_EQ(saved.size(), SummaryCache::MAX_TITLES);
  EXPECT_FALSE(saved.contains("s0"));
  EXPECT_TRUE(saved.contains("new9"));
}

}  // namespace
}  // namespace orvex
