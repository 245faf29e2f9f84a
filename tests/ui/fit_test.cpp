// What gives way where room is short, at the sizes that terminals have.

#include <fmt/core.h>

#include "base/text.h"
#include "base/width.h"
#include "support/screen_fixture.h"
#include "ui/hit_test.h"
#include "ui/messages.h"

namespace orvex::ui {
namespace {

using testing::AllOf;
using testing::HasSubstr;

// The tests change the fixture's app, draw it and search the text for whole phrases, so a label
// that was cut no longer matches.
class Fit : public test::ScreenFixture {
 protected:
  /// In both languages and at every width from 80 columns on.
  void expect_whole(const std::vector<std::string_view>& keys, int height) {
    // The app is left in Chinese afterwards, so a test that goes on to look for English text must
    // set the language again.
    for (const Language language : {Language::English, Language::Chinese}) {
      app.language = language;
      for (int width = 80; width <= 170; ++width) {
        const std::string text = draw(width, height);
        // The key is looked up inside the loop because its text depends on the language just set.
        for (const std::string_view key : keys) ASSERT_THAT(text, HasSubstr(tr(app, key)));
      }
    }
  }

  std::string footer(int width) {
    // The row is read from the screen that this call fills.
    draw(width, 20);
    return test::row_text(screen, 19);
  }
};

TEST_F(Fit, TheFirstRunsHintsAreWhole) {
  app.focus_tab(Tab::Usage);
  app.sessions.clear();
  // The hint follows the source without a record. The fixture's one record leaves codex to be
  // asked for; once that record is named codex, the setup hint must show, and with no records both
  // must.
  expect_whole({"quota.run_codex", "context.no_active_sessions"}, 24);
  app.rate_limits[0].source = "codex";
  expect_whole({"quota.orvex_setup", "quota.no_data"}, 24);
  app.language = Language::English;
  EXPECT_THAT(draw(100, 24), AllOf(HasSubstr("58%  2h 5m"), HasSubstr("5%  3d 4h")));
  app.rate_limits.clear();
  expect_whole({"quota.orvex_setup", "quota.run_codex"}, 24);
}

TEST_F(Fit, OverlaysAreAsWideAsTheirTexts) {
  app.config_open = true;
  expect_whole({"config.close"}, 24);
  // The config overlay is still open here, and the help must be whole all the same.
  app.help_open = true;
  expect_whole({"help.toggle_panels", "help.mcp_suppress", "help.press_key"}, 24);
}

TEST_F(Fit, APaneThatWasAskedForGetsItsRows) {
  app.sessions.resize(3);
  for (const auto& [width, height] : {std::pair(60, 18), {80, 24}, {120, 30}, {160, 48}}) {
    app.show_timeline = true;
    app.show_file_audit = false;
    EXPECT_THAT(draw(width, height), AllOf(HasSubstr("TIMELINE"), HasSubstr("85ms")));
    app.show_timeline = false;
    app.show_file_audit = true;
    EXPECT_THAT(draw(width, height), AllOf(HasSubstr("FILE AUDIT"), HasSubstr("gift.ts")));
  }
  // A long list of files must not push out the session's heading and its turn count.
  app.sessions[0].file_audit.resize(500);
  EXPECT_THAT(draw(160, 48), AllOf(HasSubstr("SESSION (►"), HasSubstr("34 turns")));
}

TEST_F(Fit, FiguresStayWholeAndApart) {
  app.rate_limits.push_back(app.rate_limits[0]);
  app.rate_limits[1].source = "codex";
  // 23 minutes has no hours part, so it must appear as minutes alone.
  app.rate_limits[1].five_hour_resets_at = app.now.unix_secs() + 23 * 60;
  app.sessions[0].project_name = "2048-game";
  app.sessions[0].git_branch = "feature/gift-cards-at-checkout";
  app.sessions[0].children[0].port = 54321;
  // The name is far too long for its column. It gives way with an ellipsis, and the token count
  // beside it stays whole.
  app.sessions[0].subagents[0] = {std::string(200, 's'), "done", 101'500};
  EXPECT_THAT(draw(160, 48), AllOf(HasSubstr("… 101.5k"), HasSubstr("1m ago")));
  for (int width = 100; width <= 170; ++width) {
    ASSERT_THAT(draw(width, 30), AllOf(HasSubstr(":54321 2048-game"), HasSubstr(" 1/2"),
                                       HasSubstr("… +2 ~5"), HasSubstr("◉ Think")));
  }
  app.language = Language::Chinese;
  EXPECT_THAT(draw(100, 30), AllOf(HasSubstr(" 2时 5分 "), HasSubstr(" 23分 ")));
  // One second short of a day gives 23 hours and 59 minutes, and the last character must still fit
  // before the border.
  app.rate_limits[1].seven_day_resets_at = app.now.unix_secs() + 86'399;
  EXPECT_THAT(draw(100, 30), HasSubstr(" 23时59分│"));
}

TEST_F(Fit, AFreshMessageShowsAtEveryWidth) {
  // With its leading blank the second message takes 104 columns, so at narrower widths it has to
  // be cut.
  for (const std::string& message :
       {std::string("theme: nord"), "Press x again to kill: " + std::string(80, 't')}) {
    app.set_status(message);
    for (const auto& [filter, typing] : {std::pair<std::string, bool>("", false),
                                         {"opus", false},
                                         {"opus", true},
                                         {std::string(200, 'f'), false},
                                         {std::string(200, 'f'), true}}) {
      app.filter = filter;
      app.filter_input = typing;
      for (int width = 60; width <= 200; ++width) {
        // The message comes before the filter: it may be cut only at the screen's own edge,
        // however long the filter is.
        ASSERT_THAT(footer(width), HasSubstr(truncate_to_width(' ' + message, width)));
      }
    }
  }
  app.set_status("saved");
  app.filter = "opus";
  // The loop's last case left filter_input on, which is why the filter ends in an underscore. Both
  // texts are short enough to share 60 columns.
  EXPECT_THAT(footer(60), AllOf(HasSubstr(" /opus_ "), HasSubstr(" saved")));
}

TEST_F(Fit, EveryOrphanIsShownOrCountedAboveTheHintToKillThem) {
  app.sessions[0].children.assign(5, {.port = 3000});
  app.orphan_ports.clear();
  // The panel has six rows.
  for (Port count = 1; count <= 8; ++count) {
    app.orphan_ports.push_back({.port = static_cast<Port>(9000 + count), .project_name = "blog"});
    const std::string text = draw(120, 30);
    // One row goes to the hint, so five orphans fit. From six on, another row goes to the counter
    // and four are shown: six orphans give four rows and "+2".
    const int shown = count <= 5 ? count : 4;
    EXPECT_THAT(text, HasSubstr(fmt::format(":{} blog ⚠orphan", 9000 + shown)));
    // Up to five orphans the text searched for is "+0", which must not appear.
    EXPECT_EQ(contains(text, fmt::format(" +{} ⚠orphan", count - shown)), count > 5) << text;
    // The session's own ports give way to the orphans and are gone once there are four.
    EXPECT_EQ(contains(text, ":3000 bakery"), count < 4) << text;
    // The list of orphans reported as drawn must have as many entries as the picture shows.
    EXPECT_EQ(std::ssize(orphans_drawn_on(app, screen.area())), shown);
    const Position hint = find("X to kill orphans");
    // The click lands on the hint's first cell, wherever the growing list has moved it.
    EXPECT_EQ(hit_test(app, screen.area(), hint.column, hint.row).kind,
              HitTarget::Kind::KillOrphans);
  }
}

}  // namespace
}  // namespace orvex::ui
