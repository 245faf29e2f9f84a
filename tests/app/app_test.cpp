#include "app/app.h"

#include <gmock/gmock.h>

#include "support/processes.h"
#include "support/temp_folder.h"

namespace orvex {
namespace {

using testing::ElementsAre;

class AppTest : public testing::Test {
 protected:
  AppTest() { app.now = test::NOON; }

  test::TempFolder home;
  App app{Theme::default_theme(), {}, home.user_folders()};
};

TEST_F(AppTest, TheSelectionMovesAmongTheSessionsThatPassTheFilter) {
  app.sessions = {{.project_name = "blog"},
                  {.project_name = "CAFÉ"},
                  {.git_branch = "é"},
                  {.first_prompt = "résumé", .status = SessionStatus::RateLimited}};
  app.filter_push(U'É');
  EXPECT_THAT(app.visible_sessions(), ElementsAre(1, 3));
  EXPECT_EQ(app.selected, 1U);
  app.select_prev();
  app.select_session(2);
  EXPECT_EQ(app.selected, 1U);
  app.select_next();
  app.select_next();
  EXPECT_EQ(app.selected, 3U);

  app.filter_backspace();
  EXPECT_EQ(app.filter, "");
  app.filter = "rate";
  EXPECT_THAT(app.visible_sessions(), ElementsAre(3));
  app.take_sessions({{.status = SessionStatus::RateLimited}, {}});
  EXPECT_EQ(app.selected, 0U);
}

TEST_F(AppTest, TheSelectionStaysWithItsSessionOrElseWithItsProcess) {
  const auto selected_among = [&](const std::vector<std::pair<std::string, Pid>>& rows) {
    std::vector<AgentSession> sessions;
    for (const auto& [id, pid] : rows) sessions.push_back({.session_id = id, .pid = pid});
    app.take_sessions(sessions);
    return app.selected;
  };
  selected_among({{"a", 1}});
  EXPECT_EQ(selected_among({{"a", 2}, {"b", 3}, {"a", 1}}), 2U);
  EXPECT_EQ(selected_among({{"a", 2}, {"cleared", 1}, {"b", 3}}), 1U);
  EXPECT_EQ(selected_among({{"cleared", 4}, {"c", 1}, {"b", 3}}), 0U);
  selected_among({{"c", 1}, {"b", 3}});
  EXPECT_EQ(selected_among({{"c", 1}, {"cleared", 4}}), 1U) << "it was unreadable for a moment";
}

TEST_F(AppTest, FocusAndZoomNeverRestOnAHiddenPanel) {
  app.toggle_zoom(Panel::Quota);
  EXPECT_EQ(app.effective_tab(), Tab::Usage);
  EXPECT_EQ(app.effective_zoomed_panel(), Panel::Quota);
  app.next_tab();
  EXPECT_EQ(app.effective_focused_panel(), Panel::Ports);
  EXPECT_EQ(app.zoomed_panel, std::nullopt);

  app.toggle_panel(5);
  EXPECT_EQ(app.effective_focused_panel(), Panel::Mcp);
  app.toggle_panel(7);
  EXPECT_EQ(app.tab, Tab::Work);
  app.focus_tab(Tab::System);
  app.prev_tab();
  EXPECT_EQ(app.tab, Tab::Usage);

  for (const std::size_t number : {0, 1, 2, 3, 4, 6, 8}) app.toggle_panel(number);
  app.next_tab();
  EXPECT_EQ(app.effective_tab(), std::nullopt);
  EXPECT_EQ(app.effective_focused_panel(), std::nullopt);
}

TEST_F(AppTest, SettingsAreSavedAndAFailedSaveIsReported) {
  app.theme = *Theme::from_name("tritanopia");
  app.toggle_panel(2);
  app.cycle_theme();
  app.cycle_theme();
  const Config saved = Config::load(home.user_folders());
  EXPECT_EQ(saved.theme, "dracula");
  EXPECT_FALSE(saved.panels.show_quota);

  app.folders.config.reset();
  app.cycle_theme();
  EXPECT_EQ(app.status->text, "theme: catppuccin (save failed: no config directory)");
}

TEST_F(AppTest, TheTokenRateCountsGrowthSinceTheLastRefresh) {
  const auto refresh = [&](std::uint64_t output, std::uint64_t cache_read) {
    app.take_sessions(
        {{.session_id = "a", .output_tokens = output, .cache_read_tokens = cache_read}});
  };
  refresh(1000, 0);
  refresh(1300, 9000);
  refresh(100, 9000);
  refresh(150, 9000);
  EXPECT_THAT(app.token_rate_history.samples, ElementsAre(0, 300, 0, 50));

  for (int i = 0; i < 250; ++i) app.token_rate_history.push(2);
  EXPECT_EQ(app.token_rate_history.samples.size(), 200U);
  EXPECT_EQ(app.token_rate_history.per_minute(), 60U);
}

TEST_F(AppTest, RowsThatShareASessionCountItsTokensOnce) {
  for (const std::uint64_t output : {100, 130}) {
    const AgentSession shared{.session_id = "a", .output_tokens = output};
    app.take_sessions({shared, {.session_id = "b", .output_tokens = 7}, shared});
  }
  EXPECT_EQ(total_tokens(app.sessions), 137U);
  EXPECT_THAT(app.token_rate_history.samples, ElementsAre(0, 30));
}

TEST_F(AppTest, AQuotaMarksOnlyTheSessionsOfItsOwnFolder) {
  home.write(".claude/orvex-rate-limits.json", R"({"five_hour":{"used_percentage":95}})");
  app.rate_limits = app.collector_set.read_rate_limits();
  app.take_sessions({{.config_root = "~/.claude"}, {.config_root = "~/.claude-work"}});
  EXPECT_EQ(app.sessions[0].status, SessionStatus::RateLimited);
  EXPECT_EQ(app.sessions[1].status, SessionStatus::Waiting);
}

TEST_F(AppTest, AggregatesLeaveOutUnknownContextsAndDoNotWrap) {
  app.take_sessions({{.mem_mb = UINT64_MAX, .status = SessionStatus::Thinking},
                     {.context_percent = 50, .mem_mb = 2}});
  EXPECT_EQ(std::tuple(app.total_mem_mb, app.avg_context_pct, app.active_count),
            std::tuple(UINT64_MAX, 50.0, 1U));
}

TEST_F(AppTest, OnlyAnExhaustedWindowThatHasNotResetMarksAWaitingSession) {
  const std::uint64_t now = app.now.unix_secs();
  const std::vector<std::pair<RateLimitInfo, bool>> cases = {
      {{.source = "claude", .five_hour_pct = 90.5, .five_hour_resets_at = now + 1}, true},
      {{.source = "claude", .seven_day_pct = 99, .seven_day_resets_at = 0}, true},
      {{.source = "claude", .five_hour_pct = 90.0}, false},
      {{.source = "claude", .five_hour_pct = 99, .five_hour_resets_at = now - 1}, false},
      {{.source = "codex", .five_hour_pct = 99}, false}};
  for (const auto& [record, marks] : cases) {
    app.rate_limits = {{.source = "claude", .five_hour_pct = 1}, record};
    app.take_sessions({{.status = SessionStatus::Waiting}, {.status = SessionStatus::Thinking}});
    EXPECT_EQ(app.sessions[0].status, marks ? SessionStatus::RateLimited : SessionStatus::Waiting);
    EXPECT_EQ(app.sessions[1].status, SessionStatus::Thinking);
  }
}

}  // namespace
}  // namespace orvex
