/*
 * Fills an App with fixed sample data and draws it into a buffer whose text and styles tests can
 * look up. The constructor loads the sessions first and then adds a title, host figures, quotas,
 * ports and servers around them, with the app's clock set to NOON instead of the real time. draw
 * replaces `screen`, and find and style_of see only that last drawing, so draw has to come first.
 */
#include "support/screen_fixture.h"

#include "base/width.h"
#include "support/processes.h"

namespace orvex::test {
namespace {

/// It has something for every pane.
AgentSession busy_session() {
  // Designated initialisers must follow the order in which AgentSession declares its members. The
  // figures agree with each other: the last context of 152'000 in a window of 200'000 is 76
  // percent, and the four token counts add up to 1'000'000. The session began 2 hours and 5
  // minutes before NOON.
  return {
      .session_id = "3f2a9c1e-0000-4000-8000-000000000001",
      .cwd = "/home/ann/bakery",
      .project_name = "bakery",
      .model = "claude-opus-4-6",
      .effort = "high",
      .tasks = {"Read README.md", "Bash make test"},
      .version = "2.1.0",
      .git_branch = "main",
      .token_history = {100, 900, 400, 2000, 1500, 700},
      .context_history = {40'000, 90'000, 190'000, 60'000, 110'000, 152'000},
      .subagents = {{"explore the ovens", "done", 12'400}, {"write tests", "working", 900}},
      .children = {{4101, "node server.js --port 3000", 90'000, 3000}, {4102, "make test", 512}},
      .first_prompt = "Add gift cards to the checkout",
      .chat_messages = {{ChatRole::User, "Add gift cards"},
                        {ChatRole::Assistant, "Reading the cart."},
                        {ChatRole::User, "Keep the old totals"},
                        {ChatRole::Assistant, "Running the tests."}},
      .tool_calls = {{"Read", "src/checkout/cart_totals.ts", 85},
                     {"NotebookEdit", "a.ipynb", 2500},
                     {"exec_command", "make", 12'000},
                     {"Bash", "make test", 0}},
      .file_audit = {{"src/cart.ts", 1, FileAccessKind::Read},
                     {"src/cart.ts", 2, FileAccessKind::Edit},
                     {"src/gift.ts", 34, FileAccessKind::Write}},
      .config_root = "~/.claude",
      .started_at_ms = NOON.unix_ms - 7'500'000,
      .context_percent = 76,
      .input_tokens = 120'000,
      .output_tokens = 30'000,
      .cache_read_tokens = 800'000,
      .cache_create_tokens = 50'000,
      .mem_mb = 942,
      .context_window = 200'000,
      .tool_started_ms = NOON.unix_ms - 6000,
      .pid = 4100,
      .turn_count = 34,
      .git_added = 2,
      .git_modified = 5,
      .compaction_count = 2,
      .memory_files = 4,
      .memory_lines = 12,
      .status = SessionStatus::Executing};
}

std::vector<AgentSession> sample_sessions() {
  // The cases differ on purpose of coverage: one full session, one with a long project name, wide
  // characters and a context above 100 percent, one of Codex, and one of OpenCode with few fields
  // set. Two share the project name "charts", so a search for it finds whichever is drawn first.
  // The busy session has to stay at the front, because the constructor gives its title to
  // sessions[0].
  return {
      busy_session(),
      {.session_id = "77b0",
       .project_name = "a-very-long-project",
       .model = "claude-sonnet-4-5",
       .tasks = {"waiting for input"},
       .git_branch = "fix/login",
       .first_prompt = "修复登录页面的错误",
       .config_root = "~/.claude-work",
       .context_percent = 123.4,
       .input_tokens = 101'400,
       .context_window = 1'000'000,
       .pid = 4200,
       .status = SessionStatus::Waiting},
      {.session_id = "019c44d2-aaaa",
       .project_name = "charts",
       .model = "gpt-5-codex",
       .tasks = {"thinking..."},
       .config_root = "~/.codex",
       .agent_cli = AgentCli::Codex,
       .context_percent = 7,
       .output_tokens = 999,
       .mem_mb = 164,
       .context_window = 258'400,
       .pid = 4300,
       .git_modified = 1,
       .status = SessionStatus::Thinking},
      {.session_id = "ses_5e6f7a8b",
       .project_name = "charts",
       .model = "-",
       .agent_cli = AgentCli::OpenCode,
       .pid = 4400,
       .status = SessionStatus::RateLimited},
  };
}

}  // namespace

ScreenFixture::ScreenFixture() {
  app.now = NOON;
  app.sessions = sample_sessions();
  app.update_aggregates();
  app.summaries.titles[app.sessions[0].session_id] = "Gift cards at checkout";
  app.host = {.cpu_pct = 7, .mem_pct = 63, .load1 = 1.5};
  const std::uint64_t secs = NOON.unix_secs();
  // Counted from NOON, the two later times are 2 hours 5 minutes and 3 days 4 hours ahead.
  app.rate_limits = {{"claude", 42, secs + 7500, 300, 95, secs + 273'600, 10'080, secs}};
  app.orphan_ports = {{.port = 8080, .project_name = "blog"}};
  // At NOON one rollout is 90 seconds old, while the other dates from one second after the start
  // of 1970.
  app.mcp_servers = {
      {.parent_cli = "claude", .rollouts = {{"a", NOON.unix_ms - 90'000}, {"b", 1000}}},
      {.parent_cli = "?", .profile = "a-rather-long-profile"}};
  // Groups as (i % 13) * 100: a saw-tooth from 0 to 1200 that starts over after 13 samples and
  // ends at 59 % 13 = 7, thus 700.
  for (int i = 0; i < 60; ++i) app.token_rate_history.push(i % 13 * 100);
}

std::string ScreenFixture::draw(int width, int height) {
  // A new buffer each time, so nothing of an earlier frame or size is left in the text.
  screen = tui::Buffer(width, height);
  ui::draw_frame(screen, app);
  return screen_text(screen);
}

ScreenFixture::Position ScreenFixture::find(std::string_view text) const {
  for (int y = 0; y < screen.area().height; ++y) {
    const std::string row = row_text(screen, y);
    const std::size_t start = row.find(text);
    // `start` counts bytes, but a position counts columns. With "修复" in front, the match starts at
    // byte 6 and column 4.
    if (start != std::string::npos) return {display_width(row.substr(0, start)), y};
  }
  ADD_FAILURE() << "no \"" << text << "\" in\n" << screen_text(screen);
  // ADD_FAILURE records the failure without stopping the test, so the caller goes on with column 0
  // and row 0.
  return {};
}

tui::Style ScreenFixture::style_of(std::string_view text) const {
  const Position position = find(text);
  // Takes the style of the text's first cell only; the rest of the text may look different.
  return screen.row(position.row)[position.column].style;
}

}  // namespace orvex::test
