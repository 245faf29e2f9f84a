#include "cli/key_map.h"

#include <gmock/gmock.h>

#include "app/demo.h"
#include "support/processes.h"
#include "support/temp_folder.h"

namespace orvex {
namespace {

namespace key = tui::key;

class KeyMap : public testing::Test {
 protected:
  KeyMap() {
    app.now = test::NOON;
    load_demo_data(app);
    for (AgentSession& session : app.sessions) session.pid += 5'000'000;
  }

  void send(const tui::Event& event) { handle_event(app, kill_keys, event, screen, options); }

  void press(std::u32string_view keys) {
    for (const tui::Key pressed : keys) send(pressed);
  }
  /// As a person types, each key by itself; then waits for what is due.
  void type(std::u32string_view keys) {
    for (const tui::Key pressed : keys) {
      app.now.steady_ms += 400;
      send(pressed);
    }
    app.now.steady_ms += KillKeys::REPEAT_GAP_MS;
    kill_keys.wake(app, screen);
  }
  std::string status() const { return app.status ? app.status->text : ""; }

  test::TempFolder home;
  App app{Theme::default_theme(), {}, home.user_folders()};
  InteractiveOptions options;
  KillKeys kill_keys;
  tui::Rect screen{0, 0, 80, 24};
};

TEST_F(KeyMap, EachKeyGoesToOneModeOnly) {
  press(U"?q");
  EXPECT_FALSE(app.help_open);
  press(U"vq?xLT4");
  EXPECT_TRUE(app.view_menu_open && app.tree_view);
  EXPECT_FALSE(app.help_open || app.show_timeline || app.panels.show_projects);
  press(
      U"\x1b"
      U"ckjjjjjjjjj q");
  EXPECT_FALSE(app.config_open || app.panels.show_mcp);
  press(std::u32string(U"/infraq") + key::BACKSPACE + key::LEFT + key::ENTER);
  EXPECT_EQ(app.filter, "infra");
  EXPECT_FALSE(app.quit || app.pending_kill);
  press(U"\x1bLq");
  EXPECT_EQ(app.filter, "");
  EXPECT_TRUE(app.show_timeline && app.quit);
}

TEST_F(KeyMap, TheDemoTouchesNothing) {
  options.demo = true;
  press(U"xxXr\r");
  EXPECT_EQ(app.sessions.size(), 5U);
  EXPECT_EQ(status(), "");
}

TEST_F(KeyMap, TheMouseIsIgnoredUnderAnOverlay) {
  const auto wheel = [&] { send(tui::Mouse{tui::Mouse::Action::WheelDown}); };
  wheel();
  press(U"/");
  wheel();
  EXPECT_EQ(app.selected, 1U);
}

TEST_F(KeyMap, AKillIsConfirmedOnlyForTheSameSessionInTime) {
  type(U"x");
  EXPECT_EQ(status(), "Press x again to kill: Stripe payment integration");
  std::swap(app.sessions[0], app.sessions[1]);
  app.summaries.titles.clear();
  type(U"x");
  EXPECT_EQ(status(), "Press x again to kill: PID 5008840") << "another session took the row";
  app.now.steady_ms += 1600;
  type(U"x");
  EXPECT_EQ(status(), "Press x again to kill: PID 5008840");
  app.now.steady_ms += 1199;
  type(U"x");
  EXPECT_EQ(status(), "PID 5008840 is no longer a known agent process");
}

TEST_F(KeyMap, AnyOtherInputDisarmsAndTakesTheQuestionAway) {
  for (const tui::Event& event :
       std::vector<tui::Event>{U'e', key::OTHER, tui::Pasted{U'x'},
                               tui::Mouse{tui::Mouse::Action::WheelDown}, tui::Modified{U'x'}}) {
    type(U"x");
    ASSERT_TRUE(app.pending_kill);
    send(event);
    EXPECT_FALSE(app.pending_kill || app.status);
  }
}

TEST_F(KeyMap, ControlOrAltMakesNoKillKeyButIsIgnoredWithOthers) {
  for (const tui::Key kill_key : {U'x', U'X'}) {
    for (int repeat = 0; repeat < 2; ++repeat) {
      app.now.steady_ms += 500;
      send(tui::Modified{kill_key});
    }
    app.now.steady_ms += 1000;
    kill_keys.wake(app, screen);
    EXPECT_FALSE(app.pending_kill || app.status || kill_keys.wait_ms(app.now));
  }
  send(tui::Modified{U'c'});
  EXPECT_TRUE(app.config_open);
}

TEST_F(KeyMap, APasteIsTextInTheFilterLineAndNothingElsewhere) {
  const auto paste = [&] {
    for (const char32_t character : std::u32string_view(U"qtxx/")) send(tui::Pasted{character});
  };
  paste();
  EXPECT_FALSE(app.quit || app.status || app.filter_input);
  press(U"/");
  paste();
  EXPECT_EQ(app.filter, "qtxx/");
}

TEST_F(KeyMap, AHiddenOrOwnerlessSessionCannotBeKilled) {
  type(U"/no such session\rx\x1b");
  app.sessions[app.selected].status = SessionStatus::Unknown;
  type(U"x");
  EXPECT_FALSE(app.pending_kill);
  type(U"jx");
  EXPECT_TRUE(app.pending_kill);
}

TEST(Kills, TheCommandIsCheckedAgain) {
  EXPECT_TRUE(is_killable_agent_command("node /usr/bin/codex exec"));
  EXPECT_FALSE(is_killable_agent_command("codex app-server"));
  EXPECT_FALSE(is_killable_agent_command("vim opencode.js"));
  EXPECT_TRUE(shows_same_command("node -e a b?c", "node -e a\nb\tc    "));
  EXPECT_FALSE(shows_same_command("node server.js", "node server.js --other"));
  EXPECT_FALSE(shows_same_command("", " "));
}

}  // namespace
}  // namespace orvex
