// Whole screens against the files in snapshots/. Run with UPDATE_SNAPSHOTS=1 to rewrite them.

#include <fmt/core.h>

#include "platform/files.h"
#include "support/screen_fixture.h"

namespace orvex::ui {
namespace {

// A test joins several screens into one text for one file, so the order of the screens is part of
// what is compared. Changes to the app last from one screen to the next.
class Snapshots : public test::ScreenFixture {
 protected:
  static void check(std::string_view name, const std::string& text) {
    const Path path = fmt::format("{}/ui/snapshots/{}.txt", ORVEX_TESTS_DIR, name);
    // An empty variable counts as unset. After a rewrite the file is still read back and compared,
    // so a bad write fails the test.
    if (!platform::env_var("UPDATE_SNAPSHOTS").value_or("").empty()) {
      ASSERT_TRUE(platform::replace_file(path, text));
    }
    const auto expected = platform::read_file(path);
    ASSERT_TRUE(expected) << path;
    EXPECT_EQ(text, *expected) << path;
  }

  /// One screen after the other, each with a different overlay open.
  std::string draw_overlays(int width, int height) {
    std::string text;
    for (bool* open : {&app.config_open, &app.view_menu_open, &app.help_open}) {
      *open = true;
      text += draw(width, height);
      *open = false;
    }
    // All overlays are closed again here, so the caller can go on with the plain screen.
    return text;
  }
};

TEST_F(Snapshots, Wide) { check("wide", draw(160, 48) + draw(100, 30)); }

TEST_F(Snapshots, Narrow) {
  std::string text = draw(60, 18);
  app.focus_tab(Tab::Usage);
  text += draw(60, 18) + draw(80, 33);
  // The zoom is switched on while the Usage tab is in front, and it is not switched off before the
  // next tab is focused.
  app.toggle_zoom(Panel::Context);
  text += draw(60, 18);
  app.focus_tab(Tab::System);
  app.hide_mcp_sessions = false;
  app.sessions[1].children = {{.port = 3000}};
  check("narrow", text + draw(71, 20) + draw(59, 6));
}

TEST_F(Snapshots, Chinese) {
  app.language = Language::Chinese;
  // The operands of + may be drawn in any order. That is harmless because each one returns its own
  // text and leaves the app as it was.
  check("chinese", draw(160, 40) + draw_overlays(100, 28) + draw(59, 5));
}

TEST_F(Snapshots, Overlays) {
  app.config_cursor = 3;
  app.panels.show_tokens = false;
  check("overlays", draw_overlays(64, 28));
}

TEST_F(Snapshots, DetailPanes) {
  app.toggle_zoom(Panel::Sessions);
  app.show_timeline = true;
  // The app's clock stands still, so the thinking time is 3.4 seconds in every run.
  app.sessions[0].thinking_since_ms = app.now.unix_ms - 3400;
  std::string text = draw(90, 32);
  app.show_file_audit = app.tree_view = true;
  text += draw(90, 32);
  app.show_timeline = app.show_file_audit = app.tree_view = false;
  // Without chat messages, and with five more subagents, the pane has to show other content than
  // before.
  app.sessions[0].chat_messages.clear();
  for (const char* name : {"one", "two", "three", "four", "five"}) {
    app.sessions[0].subagents.push_back({name, "working", 101'500});
  }
  check("detail", text + draw(80, 34) + draw(99, 30));
}

TEST_F(Snapshots, Empty) {
  // This app has none of the fixture's sample data. The draw helper uses the fixture's own app, so
  // the screen is sized and drawn by hand.
  App fresh(app.theme, {.language = "en"}, app.folders);
  screen = tui::Buffer(130, 26);
  draw_frame(screen, fresh);
  check("empty", test::screen_text(screen));
}

}  // namespace
}  // namespace orvex::ui
