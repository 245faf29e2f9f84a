/*
 * Draws the fixture's app and checks rules that hold for whole screens, such as colours, uncut
 * numbers, and what the header and footer show. The time is part of the app, so a test reaches a
 * deadline by moving the clock itself. Styles and rows are read from the last screen drawn, so
 * every change needs a new draw before it is checked.
 */
#include <regex>

#include "base/numbers.h"
#include "support/screen_fixture.h"

namespace orvex::ui {
namespace {

using Screen = test::ScreenFixture;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;

TEST_F(Screen, NoCellFallsBackToTheTerminalsColours) {
  app.config_open = true;
  for (const int width : {40, 80, 160}) {
    draw(width, 40);
    for (int y = 0; y < 40; ++y) {
      for (const tui::Cell& cell : screen.row(y)) {
        // A default Color leaves the choice to the terminal. Blank cells count too, since their
        // background is visible.
        ASSERT_TRUE(cell.style.fg != tui::Color() && cell.style.bg != tui::Color())
            << width << ' ' << y;
      }
    }
  }
}

TEST_F(Screen, NoMarkHasTheColourOfItsBackground) {
  app.tree_view = app.show_timeline = true;
  app.sessions[0].tool_calls[0].name = "Skill";
  app.sessions.resize(20);
  for (const std::string_view name : THEME_NAMES) {
    app.theme = *Theme::from_name(name);
    draw(160, 48);
    for (int y = 0; y < 48; ++y) {
      for (const tui::Cell& cell : screen.row(y)) {
        // Equal colours hide a glyph but do no harm in a blank cell.
        ASSERT_TRUE(cell.text() == " " || cell.style.fg != cell.style.bg) << name << cell.text();
      }
    }
  }
}

TEST_F(Screen, ColoursTellStates) {
  app.theme = *Theme::from_name("white");
  const Theme& theme = app.theme;
  app.sessions[0].memory_lines = 180;
  // Both ports are low, but 443 is listed twice and 22 once, so only the repetition can explain
  // their different colours below.
  app.sessions[0].children = {{.port = 22}, {.port = 443}, {.port = 443}};
  draw(200, 60);
  // The mark of one agent has a fixed colour, while the others follow the theme.
  const std::vector<std::pair<std::string, Rgb>> cases = {
      {"● Exec", theme.key},
      {"◉ Think", theme.ok},
      {"◌ Wait", theme.context_gradient.mid},
      {">CD", 0x7A9DFF},
      {"CLAUDE", theme.title},
      {"180/200", theme.level_gradient.end},
      {":22 ", theme.ok},
      {":443 ", theme.context_gradient.end},
  };
  for (const auto& [text, color] : cases) EXPECT_EQ(style_of(text).fg, color) << text;

  // One column too few gives the notice about the size. The width is red because it falls short,
  // and the height is green because 40 rows are enough.
  draw(59, 40);
  EXPECT_EQ(style_of("59").fg, tui::Color::Kind::Red);
  EXPECT_EQ(style_of("40").fg, tui::Color::Kind::Green);
}

TEST_F(Screen, TheSelectionStandsOutInEveryThemeAndWithoutColours) {
  for (const std::string_view name : THEME_NAMES) {
    app.theme = *Theme::from_name(name);
    draw(80, 24);
    // The first three texts belong to the selected session and the last one to the selected tab.
    for (const char* text : {"►", "bakery", "Gift", "Work(w)"}) {
      const tui::Style style = style_of(text);
      EXPECT_EQ(style.bg, app.theme.selected_bg) << name;
      EXPECT_NE(style.fg, style.bg) << name;
      // This is what still marks the selection when colours are off.
      EXPECT_EQ(style.monochrome, tui::Monochrome::Reverse);
    }
    // The branch sign before the task keeps the normal background, so the highlight does not cover
    // it.
    EXPECT_EQ(style_of("└─").bg, app.theme.bg);
  }
  app.theme = Theme::default_theme();
  draw(160, 48);
  EXPECT_EQ(style_of("4100").fg, app.theme.selected_fg);
  EXPECT_EQ(style_of("4200").fg, app.theme.inactive);
}

TEST_F(Screen, AFigureIsNeverClippedIntoAnother) {
  // The process numbers have seven digits and the port five, and the command is far too long, so
  // something has to give way in each row.
  app.sessions = {{.children = {{4'194'303, std::string(200, 'c'), 2048, 54321}},
                   .input_tokens = 101'400,
                   .pid = 4'194'302,
                   .turn_count = 12'345}};
  // The same count is written in two ways: with its decimal where six columns are free, and as
  // 101k where there are five. It must not become a cut 101.4 without its unit.
  EXPECT_THAT(draw(90, 30), HasSubstr(" 101.4k│"));
  EXPECT_THAT(draw(100, 30), HasSubstr("Input :■■■■■ 101k│"));
  const std::string text = draw(130, 30);
  // The texts include the neighbouring blank or border, which shows that no digit is missing at
  // either end.
  for (const char* figure :
       {"*CC 4194302 ", "—            │", " 4194303 ccc", "c…    2M :54321│"}) {
    EXPECT_THAT(text, HasSubstr(figure));
  }
}

TEST_F(Screen, ANumberTooWideForItsCellIsShownWholeOrNotAtAll) {
  // The largest total, and four times that for the subagent, give the longest figures the columns
  // have to hold.
  constexpr std::uint64_t most = MAX_TOTAL_TOKENS;
  app.sessions = {{.session_id = "abcdefghijkl",
                   .project_name = "shop",
                   .model = "claude-opus",
                   .subagents = {{"helper", "done", 4 * most}},
                   .context_percent = 10'000,
                   .input_tokens = most,
                   .output_tokens = most,
                   .cache_read_tokens = most,
                   .cache_create_tokens = most,
                   .mem_mb = 123'456'789,
                   .context_window = MAX_TOKENS,
                   .turn_count = 123'456,
                   .compaction_count = 99'999}};
  app.tree_view = true;
  // The sessions were set directly, so the totals have to be computed again before drawing.
  app.update_aggregates();
  // A digit before an ellipsis means a number was cut. This works because the names and the model
  // above contain no digits, so shortening them cannot match.
  const std::regex cut_number("[0-9][.,]?…");
  for (int width = 40; width <= 220; ++width) {
    const std::string text = draw(width, 40);
    ASSERT_FALSE(std::regex_search(text, cut_number)) << text;
  }
  EXPECT_THAT(draw(160, 48), HasSubstr(" 10000% "));
}

TEST_F(Screen, AStaleQuotaIsDimmedAndLosesItsCountdown) {
  // The record is exactly 600 seconds old and still counts as fresh; one more second makes it
  // stale. The bar shows what is left, and 120 percent used gives 0, not a negative figure.
  app.rate_limits = {{.source = "Codex",
                      .seven_day_pct = 120,
                      .seven_day_resets_at = app.now.unix_secs() + 45,
                      .updated_at = app.now.unix_secs() - 600}};
  EXPECT_THAT(draw(160, 40), testing::AllOf(HasSubstr("in 45s"), HasSubstr("7d■■■■■   0%")));
  app.now.unix_ms += 1000;
  EXPECT_THAT(draw(160, 40), Not(HasSubstr("in 44s")));
  EXPECT_EQ(style_of("CODEX").fg, app.theme.inactive);
}

TEST_F(Screen, AQuotaWindowThatHasResetShowsNoFigure) {
  RateLimitInfo& record = app.rate_limits[0];
  // The window is still valid one second before its reset and has ended at that very second. A
  // reset time of 0 means that none is known, so the seven-day figure stays.
  record.five_hour_resets_at = app.now.unix_secs() + 1;
  record.seven_day_resets_at = 0;
  EXPECT_THAT(draw(160, 40), HasSubstr(" 58%"));
  app.now.unix_ms += 1000;
  EXPECT_THAT(draw(160, 40),
              testing::AllOf(HasSubstr(" 5h — "), Not(HasSubstr(" 58%")), HasSubstr("   5%")));
}

TEST_F(Screen, TheHeaderDropsFiguresToKeepTheClock) {
  // Minus 9000 seconds is two and a half hours, so the offset has to move the minutes as well as
  // the hour.
  app.now.utc_offset_secs = -9000;
  // These are long values, which make the host figures need much room.
  app.host = {.cpu_pct = 100, .mem_pct = 100, .load1 = 1000};
  // At 80 columns both groups are gone, at 81 the totals are back, and the host figures return
  // only with more room.
  const std::vector<std::tuple<int, bool, bool>> cases = {
      {80, false, false}, {81, false, true}, {110, true, true}};
  for (const Language language : {Language::English, Language::Chinese}) {
    app.language = language;
    for (const auto& [width, host, agents] : cases) {
      draw(width, 20);
      const std::string header = test::row_text(screen, 0);
      EXPECT_EQ(header.find("CPU") != std::string::npos, host) << header;
      EXPECT_EQ(header.find("Σ") != std::string::npos, agents) << header;
      // The clock and the counts must end the row at every width.
      EXPECT_THAT(header, EndsWith(" 09:30  2↑ 4● "));
    }
  }
}

TEST_F(Screen, TheFooterShowsWhatHoldsNow) {
  const auto footer = [&](int width = 160) {
    draw(width, 20);
    return test::row_text(screen, 19);
  };
  app.set_status("saved");
  // A message lasts 3000 ms on the steady clock, so it is still there although the wall clock
  // moves on by almost six hours.
  app.now.steady_ms += 2999;
  // One millisecond before the peak hours end, the footer says one minute, so the time left is
  // rounded up.
  app.now.unix_ms += 6 * 3'600'000 - 1;
  EXPECT_THAT(footer(), HasSubstr("quit  saved  ⚡Claude Peak Hours (resets in 0h01m) "));
  // This one millisecond takes both clocks to their limits, and the message and the peak notice
  // disappear together.
  ++app.now.steady_ms;
  ++app.now.unix_ms;
  EXPECT_THAT(footer(), HasSubstr("quit auto     "));

  app.filter = "opus";
  EXPECT_THAT(footer(), testing::AllOf(HasSubstr("quit  /opus "), EndsWith(" 1/4 sessions")));
  app.filter_input = true;
  // While the filter is being typed it has a cursor and the hint about its keys; once kept it has
  // neither.
  EXPECT_THAT(footer(), HasSubstr(" /opus_  1/4 sessions  (Esc clear, Enter keep)"));
  app.language = Language::Chinese;
  app.filter = std::string(100, 'x');
  // In a narrow footer the filter is cut but keeps its cursor, the count stays whole and the key
  // hint goes.
  EXPECT_THAT(footer(60), EndsWith("x…_  0/4 会话"));
}

}  // namespace
}  // namespace orvex::ui
