#include "cli/kill_keys.h"

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "app/demo.h"
#include "base/text.h"
#include "support/processes.h"
#include "support/temp_folder.h"
#include "ui/hit_test.h"

namespace orvex {
namespace {

using Times = std::vector<std::uint64_t>;

/// Holds a key from 0 for three seconds: the first repeat after `delay_ms`, then `rate` a second.
Times held(std::uint64_t delay_ms, std::uint64_t rate) {
  Times presses = {0};
  for (std::uint64_t at = delay_ms; at < 3000; at += 1000 / rate) presses.push_back(at);
  return presses;
}

class KillKeysTest : public testing::Test {
 protected:
  KillKeysTest() {
    app.now = test::NOON;
    load_demo_data(app);
    // No process has such a number, so the check before a kill always fails, and says so.
    for (AgentSession& session : app.sessions) session.pid += 5'000'000;
  }

  /// Presses the key at these times, waking up between them as the loop does. Gives the time of
  /// the kill.
  std::optional<std::uint64_t> kill_time(const Times& presses, tui::Key key = U'x') {
    const std::uint64_t start = app.now.steady_ms;
    std::optional<std::uint64_t> killed;
    const auto wait_until = [&](std::uint64_t at) {
      for (auto wait = kill_keys.wait_ms(app.now); wait && app.now.steady_ms + *wait < at;
           wait = kill_keys.wait_ms(app.now)) {
        const std::uint64_t now = app.now.steady_ms + *wait;
        app.now.steady_ms = now;
        if (kill_keys.wake(app, screen) && tried(key)) killed = now - start;
        // A kill reads the clock again.
        app.now.steady_ms = now;
      }
      app.now.steady_ms = at;
    };
    for (const std::uint64_t at : presses) {
      wait_until(start + at);
      kill_keys.press(app, key, screen);
      // A press that kills at once is no kill that waited.
      if (!killed && tried(key)) killed = at;
    }
    wait_until(start + presses.back() + 3000);
    return killed;
  }

  bool tried(tui::Key key) const {
    // Only a kill of the orphans looks at the machine again, and finds neither them nor the demo.
    if (key == U'X') return app.orphan_ports.empty();
    return app.status && contains(app.status->text, "no longer a known agent");
  }

  test::TempFolder home;
  App app{Theme::default_theme(), {}, home.user_folders()};
  KillKeys kill_keys;
  tui::Rect screen{0, 0, 160, 48};
};

TEST_F(KillKeysTest, AHeldKeyKillsNothingAndTwoPressesKillOnceNothingFollows) {
  struct Case {
    std::string name;
    Times presses;
    /// After the first press.
    std::optional<std::uint64_t> killed_at;
  };
  std::vector<Case> cases;
  for (const std::uint64_t rate : {4, 11, 17, 40}) {
    for (const std::uint64_t delay : {200, 350, 500, 1000}) {
      cases.push_back({fmt::format("held at {}/s after {} ms", rate, delay), held(delay, rate)});
    }
  }
  for (const std::uint64_t gap : {150, 500, 1000, 1900}) {
    cases.push_back({fmt::format("two {} ms apart", gap), {0, gap}, gap + 350});
  }
  cases.push_back({"two too far apart", {0, 2100}});
  cases.push_back({"two at once, as pasted", {0, 0}});
  cases.push_back({"three in quick succession", {0, 200, 400}});
  cases.push_back({"three slowly, the third arming again", {0, 600, 1200}, 950});
  Times released = held(500, 11);
  released.insert(released.end(), {4000, 4800});
  cases.push_back({"held, let go, then pressed twice", released, 5150});

  for (const auto& [name, presses, killed_at] : cases) {
    app.status.reset();
    EXPECT_EQ(kill_time(presses), killed_at) << name;
    app.now.steady_ms += 5000;
  }
}

TEST_F(KillKeysTest, ThePressThatEndsTheOrphansWaitsToo) {
  kill_keys.drawn(app, screen);
  EXPECT_EQ(kill_time({0}, U'X'), std::nullopt) << "the orphan has only just been drawn";
  app.now.steady_ms += KillKeys::SETTLED_MS;
  EXPECT_EQ(kill_time(held(200, 11), U'X'), std::nullopt);
  EXPECT_EQ(kill_time({0}, U'X'), 350U);
}

TEST_F(KillKeysTest, OnlyTheOrphansWhoseLinesHaveBeenDrawnForASecondAreEnded) {
  const OrphanPort first = app.orphan_ports.at(0);
  const OrphanPort second{static_cast<Port>(first.port + 1), first.pid + 1, "node next.js", "web",
                          7};
  OrphanPort newcomer = first;
  newcomer.started_at_ms += 5000;
  struct Case {
    std::string name;
    /// Drawn at 0, and then from 700 ms on; asked at 1200 ms.
    std::vector<OrphanPort> before, after;
    std::vector<Port> ended;
    bool hidden = false;
  };
  const std::vector<Case> cases = {
      {"drawn for 1.2 s", {first}, {first}, {first.port}},
      {"drawn for 0.5 s", {}, {first}, {}},
      {"two, one of them new", {first}, {second, first}, {first.port}},
      {"its pid taken by a newer process", {first}, {newcomer}, {}},
      {"no longer drawn", {first, second}, {first, second}, {}, true},
  };
  for (const auto& [name, before, after, ended, hidden] : cases) {
    KillKeys keys;
    app.orphan_ports = before;
    keys.drawn(app, screen);
    app.now.steady_ms += 700;
    app.orphan_ports = after;
    if (hidden) app.toggle_panel(5);
    keys.drawn(app, screen);
    app.now.steady_ms += 500;
    keys.drawn(app, screen);
    std::vector<Port> chosen;
    for (const OrphanPort& orphan : keys.settled_orphans(app, screen, app.now.steady_ms)) {
      chosen.push_back(orphan.port);
    }
    EXPECT_EQ(chosen, ended) << name;
    if (hidden) app.toggle_panel(5);
  }
}

TEST_F(KillKeysTest, OnlyWhatIsDrawnCanBeKilled) {
  struct Case {
    std::string name;
    std::function<void(App&)> change;
    tui::Rect screen;
    bool session_drawn;
    bool hint_drawn;
  };
  const auto on_tab = [](Tab tab) { return [=](App& state) { state.focus_tab(tab); }; };
  const std::vector<Case> cases = {
      {"everything", [](App& /*state*/) {}, {0, 0, 160, 48}, true, true},
      {"the sessions panel hidden",
       [](App& state) { state.toggle_panel(6); },
       {0, 0, 160, 48},
       false,
       true},
      {"the ports panel hidden",
       [](App& state) { state.toggle_panel(5); },
       {0, 0, 160, 48},
       true,
       false},
      {"the selected session filtered out",
       [](App& state) { state.filter = "infra"; },
       {0, 0, 160, 48},
       false,
       true},
      {"too small a screen", [](App& /*state*/) {}, {0, 0, 99, 17}, false, false},
      {"the work tab", on_tab(Tab::Work), {0, 0, 80, 24}, true, false},
      {"the usage tab", on_tab(Tab::Usage), {0, 0, 80, 24}, false, false},
      {"the system tab", on_tab(Tab::System), {0, 0, 80, 24}, false, true},
      {"another panel zoomed",
       [](App& state) {
         state.focus_panel(Panel::Projects);
         state.zoomed_panel = Panel::Projects;
       },
       {0, 0, 80, 24},
       false,
       false},
  };
  for (const auto& [name, change, area, session_drawn, hint_drawn] : cases) {
    App shown{Theme::default_theme(), {}, home.user_folders()};
    shown.now = app.now;
    load_demo_data(shown);
    change(shown);
    EXPECT_EQ(ui::selected_session_row(shown, area).has_value(), session_drawn) << name;
    EXPECT_EQ(ui::kill_orphans_hint_on(shown, area).has_value(), hint_drawn) << name;

    KillKeys keys;
    shown.now.steady_ms += 1000;
    keys.press(shown, U'x', area);
    EXPECT_EQ(shown.pending_kill.has_value(), session_drawn) << name;
    shown.now.steady_ms += 1000;
    keys.press(shown, U'X', area);
    EXPECT_EQ(keys.wait_ms(shown.now).has_value(), hint_drawn) << name;
  }
}

TEST_F(KillKeysTest, TheQuestionNamesTheSessionAndSaysWhenItIsAGuess) {
  kill_keys.press(app, U'x', screen);
  EXPECT_EQ(app.status->text, "Press x again to kill: Stripe payment integration");
  app.sessions[app.selected].pid_kind = PidKind::Guess;
  app.now.steady_ms += 3000;
  kill_keys.press(app, U'x', screen);
  EXPECT_EQ(app.status->text, fmt::format("Press x again to kill: PID {} (may be another "
                                          "session's terminal)",
                                          app.sessions[app.selected].pid));
}

TEST_F(KillKeysTest, AClickOnTheHintCountsOnlyWhenItHasStoodStillForASecond) {
  kill_keys.drawn(app, screen);
  app.now.steady_ms += 900;
  kill_keys.click_hint(app, screen);
  EXPECT_FALSE(app.orphan_ports.empty()) << "it has just appeared";

  // Without the last panel, the ports panel widens and moves.
  app.toggle_panel(7);
  app.now.steady_ms += 900;
  kill_keys.drawn(app, screen);
  app.now.steady_ms += 900;
  kill_keys.click_hint(app, screen);
  EXPECT_FALSE(app.orphan_ports.empty()) << "it has just moved";

  app.now.steady_ms += 100;
  kill_keys.drawn(app, screen);
  app.toggle_panel(7);
  kill_keys.click_hint(app, screen);
  EXPECT_FALSE(app.orphan_ports.empty()) << "it is no longer where it was drawn";

  app.toggle_panel(7);
  kill_keys.click_hint(app, screen);
  EXPECT_TRUE(app.orphan_ports.empty());
}

}  // namespace
}  // namespace orvex
