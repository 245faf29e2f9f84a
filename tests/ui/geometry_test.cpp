/*
 * Checks where things are placed: panel heights, table columns, the scrolled session list, the
 * detail pane and the targets of clicks. Most tests call the layout functions directly with a
 * rectangle and a changed app. The click tests draw first, because they find a text on the screen
 * and ask what lies at its position.
 */
#include "ui/sessions/geometry.h"

#include "support/screen_fixture.h"
#include "ui/hit_test.h"
#include "ui/layout.h"
#include "ui/sessions/columns.h"
#include "ui/sessions/detail.h"

namespace orvex::ui {
namespace {

using Kind = HitTarget::Kind;

class Geometry : public test::ScreenFixture {
 protected:
  // Offsets count from the text's first cell. The hit test works from the app and not from the
  // drawn cells, so the app must not change between the drawing and the click.
  HitTarget click(std::string_view text, int columns_right = 0, int rows_down = 0) const {
    const Position position = find(text);
    return hit_test(app, screen.area(), position.column + columns_right, position.row + rows_down);
  }
};

TEST_F(Geometry, TheWideLayoutGivesRowsToTheSessionsFirst) {
  struct Case {
    int height;
    std::size_t sessions;
    PanelSwitches panels;
    /// Of the context, quota and sessions panels.
    std::array<int, 3> heights;
  };
  // The header and footer take one row each, so 7, 8 and 23 fill a height of 40. As the height
  // falls, the context panel disappears first and the quota panel then shrinks to 6, while the
  // sessions still have 16.
  const std::vector<Case> cases = {
      {40, 3, {}, {7, 8, 23}},
      {35, 5, {}, {8, 8, 17}},
      {30, 5, {}, {0, 8, 20}},
      {24, 5, {}, {0, 6, 16}},
      {40, 50, {.show_sessions = false}, {10, 8, 0}},
      {18, 50, {true, false, false, false, false, true, false}, {0, 0, 16}},
  };
  for (const auto& [height, sessions, panels, heights] : cases) {
    app.sessions.resize(sessions);
    app.panels = panels;
    const ScreenLayout layout = wide_layout(app, {0, 0, 120, height});
    const auto height_of = [&](Panel panel) {
      const auto placed = std::ranges::find(layout.panels, panel, &PlacedPanel::panel);
      // A panel that was not placed counts as height zero.
      return placed == layout.panels.end() ? 0 : placed->rect.height;
    };
    EXPECT_THAT(heights, testing::ElementsAre(height_of(Panel::Context), height_of(Panel::Quota),
                                              height_of(Panel::Sessions)))
        << height;
    // The footer follows the last panel directly. With the sessions switched off it is in row 19
    // of 40, not at the bottom.
    EXPECT_EQ(layout.footer.y, 1 + heights[0] + heights[1] + heights[2]);
  }
}

TEST_F(Geometry, ColumnsAppearWithTheWidth) {
  const std::vector<std::pair<int, std::size_t>> steps = {{76, 7},   {86, 8},   {90, 9},
                                                          {100, 10}, {110, 12}, {120, 13}};
  std::size_t before = 6;
  for (const auto& [width, count] : steps) {
    // The exchange hands back the count of the step before and stores the new one, so one column
    // less must still give the old count.
    EXPECT_EQ(session_columns(width - 1).size(), std::exchange(before, count)) << width;
    EXPECT_EQ(session_columns(width).size(), count) << width;
  }
}

TEST_F(Geometry, TheListScrollsToTheSelectedSession) {
  struct Case {
    int height;
    std::size_t selected;
    bool timeline;
    int list_height;
    int skipped;
  };
  app.sessions.assign(30, {});
  // One session much taller than the list shows what happens when the selected one cannot fit.
  app.sessions[3].subagents.resize(20);
  app.tree_view = true;
  // The skipped figure counts rows. Sessions 0 to 2 take two rows each, so session 3 starts at row
  // 6; it is taller than the list and goes to the top. Session 29 starts at row 78, after 58 rows
  // of sessions and 20 of subagents, and skipping 70 leaves it the last three of 11 rows.
  const std::vector<Case> cases = {{23, 2, false, 11, 0}, {23, 29, false, 11, 70},
                                   {23, 3, false, 11, 6}, {14, 2, false, 6, 1},
                                   {8, 1, false, 3, 2},   {32, 0, true, 10, 0}};
  for (const Case& each : cases) {
    app.selected = each.selected;
    app.show_timeline = each.timeline;
    const SessionsListGeometry geometry = sessions_list_geometry(app, {0, 0, 80, each.height});
    EXPECT_EQ(geometry.list.height, each.list_height) << each.height;
    EXPECT_EQ(geometry.skipped, each.skipped) << each.selected;
  }
}

TEST_F(Geometry, TheDetailPaneFollowsTheDataAndTheSwitches) {
  using enum DetailPane;
  // The session has a: file audit, x: tool calls, c: chat, p: processes. A and T are the switches.
  const std::vector<std::tuple<std::string, int, DetailPane>> cases = {
      {"axcpAT", 120, FileAudit},
      {"cA", 120, Chat},
      {"axcpT", 60, Timeline},
      {"x", 120, Timeline},
      {"x", 119, HeadOnly},
      {"cT", 120, HeadOnly},
      {"cpT", 120, Processes},
      {"xcp", 119, Chat},
      {"xcp", 120, ProcessesAndChat},
      {"xp", 119, Processes},
      {"xp", 120, ProcessesAndTimeline},
  };
  for (const auto& [flags, width, pane] : cases) {
    const auto has = [&](char flag) { return std::ranges::count(flags, flag) > 0; };
    AgentSession session;
    // The flag is a bool, so the list gets one empty entry or none.
    session.file_audit.resize(has('a'));
    session.tool_calls.resize(has('x'));
    session.chat_messages.resize(has('c'));
    session.children.resize(has('p'));
    app.show_file_audit = has('A');
    app.show_timeline = has('T');
    EXPECT_EQ(choose_detail_pane(app, session, width), pane) << flags << width;
  }
}

TEST_F(Geometry, OnlyTheNarrowLayoutHasTabsFocusAndZoomToClick) {
  draw(80, 24);
  EXPECT_EQ(click(" Usage(u) "), (HitTarget{.kind = Kind::SelectTab, .tab = Tab::Usage}));
  // The blanks inside the tab's label belong to it, but the cell before them does not.
  EXPECT_EQ(click(" Usage(u) ", -1), HitTarget{});
  EXPECT_EQ(click("orvex"), HitTarget{});
  EXPECT_EQ(click("⁴projects"), (HitTarget{.kind = Kind::FocusPanel, .panel = Panel::Projects}));
  EXPECT_EQ(click("Summary").kind, Kind::FocusPanel);
  // The three cells of the plus sign and its blanks toggle the zoom. The cell before them and the
  // corner after them only focus the panel.
  for (int offset = -1; offset <= 3; ++offset) {
    EXPECT_EQ(click(" + ╮", offset).kind,
              offset == -1 || offset == 3 ? Kind::FocusPanel : Kind::ToggleZoom);
  }
  draw(160, 48);
  // The same texts are on the wide screen, where a click on them must do nothing.
  EXPECT_EQ(click("⁴projects"), HitTarget{});
  EXPECT_EQ(click("Summary"), HitTarget{});
}

}  // namespace
}  // namespace orvex::ui
