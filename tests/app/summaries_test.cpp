#include "app/summaries.h"

#include <gmock/gmock.h>

#include "collector/cache_dir.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"
#include "support/wait.h"

namespace orvex {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;

constexpr const char* CACHE_FILE = ".cache/orvex/summaries.json";

class SummariesTest : public testing::Test {
 protected:
  test::TempFolder home;
  test::ScopedEnv no_claude{"PATH", home.make_folder("bin")};
  App app{Theme::default_theme(), {}, home.user_folders()};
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
  EXPECT_EQ(home.read(CACHE_FILE), R"({"a":"A","b":"B","c":"C","d":"D"})");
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
  EXPECT_EQ(home.read(CACHE_FILE), R"({"a":"Ours","b":"Theirs"})");
}

TEST_F(SummariesTest, LoadingPurgesStaleTitlesAndIgnoresAMalformedCache) {
  const Path folder = cache_dir(home.user_folders());
  home.write(CACHE_FILE, R"({"a":"Go\u001bod","b":"Cut…","c":"You are a conversation title"})");
  EXPECT_THAT(SummaryCache::load(folder).titles, ElementsAre(Pair("a", "Good")));
  EXPECT_EQ(home.read(CACHE_FILE), R"({"a":"Good"})");

  home.write(CACHE_FILE, R"({"a":"Cut…","b":1})");
  EXPECT_THAT(SummaryCache::load(folder).titles, IsEmpty());
  EXPECT_EQ(home.read(CACHE_FILE), R"({"a":"Cut…","b":1})");
}

}  // namespace
}  // namespace orvex
