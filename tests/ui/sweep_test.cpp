// Hostile data over many sizes and views. Run under the sanitizers, this finds overflows too.

#include <fmt/core.h>

#include <limits>
#include <random>

#include "base/hygiene.h"
#include "base/text.h"
#include "support/screen_fixture.h"
#include "ui/hit_test.h"
#include "ui/messages.h"

namespace orvex::ui {
namespace {

using Kind = HitTarget::Kind;

constexpr std::uint64_t LARGEST = std::numeric_limits<std::uint64_t>::max();
// The two largest values make sums overflow if they are added without care, and the small ones
// keep ordinary paths in use.
constexpr std::array<std::uint64_t, 6> COUNTS = {0, 1, 101'500, 999'999, LARGEST / 2, LARGEST};
constexpr std::array REALS = {0.0,
                              -5.0,
                              99.5,
                              1e300,
                              std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
// These are empty, wide, joined, zero-width, combining and half-flag texts, terminal controls,
// direction marks and broken UTF-8.
constexpr std::array PIECES = {"",       "a ",          "中",           "👨‍👩‍👧‍👦",
                               "\u200b", "\u0301",      "\u200d",       "⚠\ufe0f",
                               "🇩",      "\x1b[2J\r\n", "\u202e\u202c", "\xff\xe4"};

// One random source drives all choices, so an added, removed or moved call changes all the data
// after it.
class Sweep : public test::ScreenFixture {
 protected:
  // The limit must not be zero. This is why the callers below add one to a size that can be zero.
  std::size_t below(std::size_t limit) { return random_() % limit; }
  bool one_in(std::size_t count) { return below(count) == 0; }
  std::uint64_t count() { return COUNTS[below(COUNTS.size())]; }
  // The cast keeps the low 32 bits, so both of the largest values become 4'294'967'295.
  std::uint32_t count32() { return static_cast<std::uint32_t>(count()); }
  double real() { return REALS[below(REALS.size())]; }

  std::string text() {
    // Two pieces side by side can affect each other, as when a combining mark follows a wide
    // character or two half flags meet.
    const std::string piece =
        std::string(PIECES[below(PIECES.size())]) + PIECES[below(PIECES.size())];
    std::string result;
    // One text in fifty is very long. The others repeat the pair up to seven times, and no repeat
    // gives an empty text.
    for (std::size_t repeats = one_in(50) ? 500 : below(8); repeats > 0; --repeats) result += piece;
    return result;
  }

  /// Its project is "P" and its task "T", and each subagent "S", followed by its index and "=".
  AgentSession hostile_session(std::size_t index) {
    // The dot takes up a combining mark that may start the random text, so "P1=" stays searchable.
    // The sign after the index keeps session 1 from matching session 12.
    const auto name = [&](char kind) { return fmt::format("{}{}={}", kind, index, "." + text()); };
    AgentSession session{.project_name = name('P'), .tasks = {name('T')}};
    for (std::string* field :
         {&session.session_id, &session.cwd, &session.model, &session.effort, &session.version,
          &session.git_branch, &session.first_prompt, &session.config_root}) {
      *field = text();
    }
    for (std::uint64_t* field :
         {&session.started_at_ms, &session.input_tokens, &session.output_tokens,
          &session.cache_read_tokens, &session.mem_mb, &session.context_window,
          &session.tool_started_ms, &session.thinking_since_ms}) {
      *field = count();
    }
    session.pid = session.turn_count = session.git_added = session.compaction_count = count32();
    session.context_percent = real();
    session.status = static_cast<SessionStatus>(below(6));
    session.agent_cli = ALL_AGENTS[below(3)];
    // The lists grow together up to nine entries and may all be empty. Chat messages are rarer, so
    // that other detail panes get their turn.
    for (std::size_t entries = below(10); entries > 0; --entries) {
      session.token_history.push_back(count());
      session.context_history.push_back(count());
      session.subagents.push_back({name('S'), "working", count()});
      session.tool_calls.push_back({text(), text(), count()});
      session.file_audit.push_back({text(), count32()});
      session.children.push_back({count32(), text(), count()});
      // This is the largest port number, with the full five digits.
      if (one_in(20)) session.children.back().port = 65535;
      if (one_in(8)) session.chat_messages.push_back({ChatRole::User, text()});
    }
    return session;
  }

  void load_hostile_data() {
    app.sessions.resize(below(14));
    for (std::size_t i = 0; i < app.sessions.size(); ++i) app.sessions[i] = hostile_session(i);
    app.orphan_ports.assign(below(3), {.project_name = text()});
    app.mcp_servers = {{.profile = text(), .rollouts = {{"", count()}}}};
    app.rate_limits = {{"codex", real(), count(), count(), real(), count(), count(), count()}};
    app.token_rate_history.samples = {real(), real(), real()};
    app.host = {real(), real(), real()};
    // The averages and totals are set directly, so they can hold values that do not match the
    // sessions.
    app.avg_context_pct = real();
    app.total_mem_mb = count();
    app.status = {text(), count()};
  }

  void choose_view() {
    for (const Panel panel : PANELS_BY_NUMBER) app.panels[panel] = !one_in(6);
    for (bool* flag :
         {&app.tree_view, &app.show_timeline, &app.show_file_audit, &app.filter_input}) {
      *flag = one_in(3);
    }
    app.language = one_in(3) ? Language::Chinese : Language::English;
    app.tab = ALL_TABS[below(3)];
    app.zoomed_panel = PANELS_BY_NUMBER[below(7)];
    // The selection may be one past the last session, and with no sessions it is 0, so drawing
    // must not rely on a valid index.
    app.selected = below(app.sessions.size() + 1);
    app.filter = one_in(4) ? "ing" : "";
    // The three overlays open together or not at all, so testing one flag is enough to know about
    // the others.
    app.config_open = app.view_menu_open = app.help_open = one_in(8);
  }

  void check_cells() const {
    for (int y = 0; y < screen.area().height; ++y) {
      int columns = 0;
      // A wide character counts as two columns, so the cell it covers must count as none for the
      // sum to match.
      for (const tui::Cell& cell : screen.row(y)) columns += cell.width;
      ASSERT_EQ(columns, screen.area().width);
      const std::string row = test::row_text(screen, y);
      // Cleaning the row again must change nothing, which shows that no control or direction
      // character reached the screen.
      ASSERT_EQ(sanitize_display_text(row), row);
    }
  }

  /// A row of the list runs from under its heading to the rule, and names its session.
  void check_session_clicks() {
    // No row has this number, so a screen without the heading has no list.
    int list_start = -1;
    bool in_list = false;
    for (int y = 0; y < screen.area().height; ++y) {
      const std::string row = test::row_text(screen, y);
      // The row after the heading holds the column titles, so the sessions start two rows down.
      if (contains(row, "⁶sessions")) list_start = y + 2;
      // Once a rule or the bottom border ends the list, it stays ended, because only the start row
      // can open it.
      in_list = (in_list || y == list_start) && !row.starts_with("│─") && !row.starts_with("╰");
      const HitTarget target = hit_test(app, screen.area(), 2, y);
      ASSERT_EQ(target.kind == Kind::SelectSession, in_list) << row;
      if (!in_list) continue;
      // A row may show the project, the task or a subagent. Each carries the index of its session,
      // which must be the one the click selects.
      const auto names = [&](char kind) {
        return contains(row, fmt::format("{}{}=", kind, target.session));
      };
      ASSERT_TRUE(std::ranges::any_of(std::string_view("PTS"), names)) << target.session << row;
      ++sessions_clicked;
    }
  }

  /// A click kills exactly on the text of the hint to do so, and not on the blanks beside it.
  void check_kill_clicks() {
    const std::string hint = tr(app, "ports.kill_orphans");
    for (int y = 0; y < screen.area().height; ++y) {
      const std::string row = test::row_text(screen, y);
      std::string clicked;
      bool after_blank = false;
      // Only rows with an X can hold the hint, so these are tested at each column. The others are
      // sampled every 15 columns to save time.
      for (int x = 0; x < screen.area().width; x += contains(row, "X") ? 1 : 15) {
        if (hit_test(app, screen.area(), x, y).kind != Kind::KillOrphans) continue;
        // The cell to the left is looked at once, at the first column that reacts.
        if (clicked.empty()) after_blank = x > 0 && screen.row(y)[x - 1].text() == " ";
        clicked += screen.row(y)[x].text();
      }
      // A visible hint must react to the click. The reverse is left to the next check, as a narrow
      // panel may cut the hint.
      const bool shown = contains(row, "X to kill") || contains(row, "X 终止");
      ASSERT_TRUE(!clicked.empty() || !shown) << row;
      if (clicked.empty()) continue;
      // The clicked cells have to spell the beginning of the hint. A second column of a wide
      // character must add no text, or the Chinese hint would not match.
      ASSERT_TRUE(after_blank && hint.starts_with(clicked) && !clicked.ends_with(' ')) << row;
      ++kills_clicked;
    }
  }

  // These count the successful checks, so the test can tell whether it ever met a session row or a
  // hint.
  int sessions_clicked = 0;
  int kills_clicked = 0;

 private:
  // The fixed seed makes a failing run repeatable.
  std::mt19937 random_{1};
};

TEST_F(Sweep, HostileDataIsSafeToDrawAndAClickHitsWhatWasDrawn) {
  // Many of these stand at or beside a width where the layout changes, such as 59, 60 and 61. With
  // ten heights and two views each, this makes 320 screens.
  constexpr std::array widths = {0,  1,  59,  60,  61,  73,  78,  81,
                                 88, 99, 100, 102, 112, 122, 160, 250};
  constexpr std::array heights = {0, 3, 17, 18, 19, 21, 24, 29, 35, 48};
  for (const int width : widths) {
    for (const int height : heights) {
      // Each size gets new data, which is then drawn in two views.
      load_hostile_data();
      for (int view = 0; view < 2; ++view) {
        choose_view();
        // The drawing happens in the argument of the trace. Without this line the checks would run
        // on an old screen, and with it a failure prints the picture.
        SCOPED_TRACE(draw(width, height));
        // A failed assertion leaves only the helper it is in, so this wrapper is needed to stop
        // the whole test.
        ASSERT_NO_FATAL_FAILURE(check_cells());
        // The help covers the lists and hints, so what is visible there says nothing about the
        // clicks.
        if (app.help_open) continue;
        ASSERT_NO_FATAL_FAILURE(check_session_clicks());
        ASSERT_NO_FATAL_FAILURE(check_kill_clicks());
      }
    }
  }
  // Without these limits the test could pass with no row or hint checked, for instance after a
  // heading is renamed.
  EXPECT_GT(sessions_clicked, 300);
  EXPECT_GT(kills_clicked, 10);
}

}  // namespace
}  // namespace orvex::ui
