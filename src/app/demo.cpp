#include "app/demo.h"

#include <array>

#include "base/numbers.h"

namespace orvex {
namespace {

std::uint64_t ago(const Now& now, std::uint64_t ms) { return saturating_sub(now.unix_ms, ms); }

std::vector<ToolCall> webshop_tool_calls() {
  return {{"Read", "src/checkout/mod.rs", 85},
          {"Read", "Cargo.toml", 42},
          {"Bash", "cargo add async-stripe", 3200},
          {"Edit", "src/checkout/payment.rs", 120},
          {"Edit", "src/checkout/mod.rs", 95},
          {"Write", "src/checkout/stripe.rs", 180},
          {"Bash", "cargo test", 8400},
          {"Edit", "src/checkout/stripe.rs", 110},
          {"Bash", "cargo test checkout", 4200},
          {"Read", "src/config.rs", 55},
          {"Edit", "src/config.rs", 90},
          {"Grep", "STRIPE_SECRET", 320},
          {"Agent", "security review", 12400},
          {"Bash", "cargo clippy", 5100},
          {"Edit", "src/checkout/payment.rs", 145},
          {"Bash", "cargo test", 7800},
          {"WebSearch", "stripe webhook best practice", 0}};
}

std::vector<FileAccess> webshop_file_audit() {
  return {{"src/checkout/payment.rs", 2, FileAccessKind::Read},
          {"src/checkout/mod.rs", 3, FileAccessKind::Read},
          {"src/checkout/payment.rs", 5, FileAccessKind::Edit},
          {"src/config/stripe.rs", 7, FileAccessKind::Write},
          {"src/checkout/payment.rs", 10, FileAccessKind::Edit},
          {"tests/checkout_test.rs", 12, FileAccessKind::Write},
          {"src/models/order.rs", 15, FileAccessKind::Read},
          {"src/checkout/payment.rs", 18, FileAccessKind::Edit},
          {"Cargo.toml", 20, FileAccessKind::Read},
          {"tests/checkout_test.rs", 22, FileAccessKind::Edit}};
}

AgentSession webshop(const Now& now) {
  return {
      .session_id = "a1b2c3d4-5678-9abc-def0-111111111111",
      .cwd = "/Users/demo/webshop",
      .project_name = "webshop",
      .model = "claude-opus-4-6",
      .tasks = {"Edit src/checkout/payment.rs"},
      .version = "2.1.87",
      .git_branch = "main",
      .token_history = {18000, 22000, 45000, 38000, 52000, 41000, 35000, 28000, 61000,
                        55000, 48000, 39000, 44000, 50000, 32000, 27000, 58000, 46000,
                        42000, 36000, 53000, 47000, 41000, 38000, 62000, 55000, 49000,
                        43000, 51000, 44000, 38000, 33000, 56000, 48000},
      .context_history = {20000,  35000,  52000,  68000,  85000,  102000, 118000, 135000, 148000,
                          162000, 175000, 185000, 192000, 65000,  78000,  92000,  108000, 125000,
                          138000, 145000, 155000, 168000, 178000, 185000, 190000, 58000,  72000,
                          88000,  105000, 120000, 135000, 142000, 148000},
      .subagents = {{"Explore test coverage", "done", 12'400},
                    {"Run integration tests", "working", 8'200}},
      .children = {{7401, "cargo build --release", 342'000}, {7455, "cargo test", 28'000}},
      .first_prompt = "Implement Stripe payment integration for checkout flow",
      .chat_messages = {{ChatRole::User, "Implement Stripe payment integration for checkout flow"},
                        {ChatRole::Assistant,
                         "I'll inspect checkout and config paths first, then wire the smallest "
                         "payment boundary."},
                        {ChatRole::User,
                         "Keep webhook handling minimal and make tests cover declined cards."},
                        {ChatRole::Assistant,
                         "Payment code is in place; current pass is tightening test failures "
                         "around webhook signatures."}},
      .tool_calls = webshop_tool_calls(),
      .file_audit = webshop_file_audit(),
      .config_root = "~/.claude",
      .agent_cli = AgentCli::Claude,
      .started_at_ms = ago(now, 7'200'000),
      .context_percent = 72.0,
      .input_tokens = 48'200,
      .output_tokens = 12'800,
      .cache_read_tokens = 1'420'000,
      .cache_create_tokens = 185'000,
      .mem_mb = 342,
      .context_window = 200'000,
      .tool_started_ms = ago(now, 6'000),
      .pid = 7336,
      .turn_count = 34,
      .git_added = 2,
      .git_modified = 8,
      .compaction_count = 2,
      .memory_files = 4,
      .memory_lines = 12,
      .status = SessionStatus::Executing};
}

AgentSession ml_pipeline(const Now& now) {
  return {.session_id = "b2c3d4e5-6789-abcd-ef01-222222222222",
          .cwd = "/Users/demo/ml-pipeline",
          .project_name = "ml-pipeline",
          .model = "claude-sonnet-4-6",
          .tasks = {"waiting for user input"},
          .version = "2.1.87",
          .git_branch = "feat/batch-inference",
          .token_history = {32000, 28000, 41000, 55000, 62000, 48000, 35000, 29000, 44000, 58000,
                            51000, 39000, 46000, 53000, 42000, 37000, 60000, 52000, 45000, 38000,
                            56000, 49000, 43000, 36000, 63000, 57000, 50000, 44000, 54000, 47000},
          .context_history = {15000,  28000,  45000,  62000,  80000,  95000,  112000, 128000,
                              142000, 158000, 172000, 182000, 190000, 195000, 70000,  85000,
                              98000,  115000, 130000, 145000, 158000, 170000, 182000},
          .first_prompt = "Add batch inference endpoint with GPU scheduling",
          .chat_messages =
              {{ChatRole::User, "Add batch inference endpoint with GPU scheduling"},
               {ChatRole::Assistant,
                "Endpoint is implemented; waiting on your choice for queue priority behavior."}},
          .config_root = "~/.claude-work",
          .agent_cli = AgentCli::Claude,
          .started_at_ms = ago(now, 2'820'000),
          .context_percent = 91.0,
          .input_tokens = 82'000,
          .output_tokens = 38'000,
          .cache_read_tokens = 2'100'000,
          .cache_create_tokens = 280'000,
          .mem_mb = 128,
          .context_window = 200'000,
          .pid = 8840,
          .turn_count = 71,
          .git_added = 1,
          .git_modified = 4,
          .compaction_count = 1,
          .memory_files = 2,
          .memory_lines = 8,
          .status = SessionStatus::Waiting};
}

AgentSession api_server(const Now& now) {
  return {.session_id = "c3d4e5f6-789a-bcde-f012-333333333333",
          .cwd = "/Users/demo/api-server",
          .project_name = "api-server",
          .model = "claude-haiku-4-5",
          .tasks = {"Bash npm run dev"},
          .version = "2.1.87",
          .git_branch = "main",
          .token_history = {8000, 12000, 15000, 22000, 18000, 25000, 20000, 16000, 28000, 24000,
                            19000, 14000},
          .children = {{9150, "node server.js", 98'000, 3000},
                       {9178, "node worker.js", 52'000, 3001},
                       {9203, "postgres -D /usr/local/var/postgres", 24'000, 5432}},
          .first_prompt = "Fix CORS headers and add rate limiting middleware",
          .chat_messages = {{ChatRole::User, "Fix CORS headers and add rate limiting middleware"},
                            {ChatRole::Assistant,
                             "I'll patch middleware order, then run the API smoke tests."}},
          .tool_calls = {{"Read", "src/server.ts", 60},
                         {"Edit", "src/middleware/cors.ts", 150},
                         {"Write", "src/middleware/rate-limit.ts", 200},
                         {"Bash", "npm test", 2800},
                         {"Edit", "src/server.ts", 110},
                         {"Bash", "npm run dev", 1500}},
          .config_root = "~/.claude",
          .agent_cli = AgentCli::Claude,
          .started_at_ms = ago(now, 900'000),
          .context_percent = 42.0,
          .input_tokens = 5'200,
          .output_tokens = 2'800,
          .cache_read_tokens = 320'000,
          .cache_create_tokens = 45'000,
          .mem_mb = 86,
          .context_window = 200'000,
          .thinking_since_ms = ago(now, 1'000),
          .pid = 9102,
          .turn_count = 12,
          .git_modified = 2,
          .memory_files = 1,
          .memory_lines = 3,
          .status = SessionStatus::Executing};
}

AgentSession data_viz(const Now& now) {
  return {
      .session_id = "d4e5f6a7-89ab-cdef-0123-444444444444",
      .cwd = "/Users/demo/data-viz",
      .project_name = "data-viz",
      .model = "gpt-5.4",
      .effort = "medium",
      .tasks = {"Write src/charts/heatmap.py"},
      .version = "0.116.0",
      .git_branch = "feat/heatmap",
      .token_history = {5000, 8000, 12000, 18000, 15000, 22000},
      .children = {{8950, "python -m http.server 8080", 32'000, 8080}},
      .first_prompt = "Create interactive heatmap component with D3.js",
      .chat_messages = {{ChatRole::User, "Create interactive heatmap component with D3.js"},
                        {ChatRole::Assistant,
                         "Building the component now; next check is responsive canvas sizing."}},
      .config_root = "~/.codex",
      .agent_cli = AgentCli::Codex,
      .started_at_ms = ago(now, 300'000),
      .context_percent = 18.0,
      .input_tokens = 3'100,
      .output_tokens = 1'400,
      .cache_read_tokens = 85'000,
      .cache_create_tokens = 12'000,
      .mem_mb = 64,
      .context_window = 200'000,
      .pid = 8901,
      .turn_count = 6,
      .git_added = 3,
      .git_modified = 1,
      .status = SessionStatus::Thinking};
}

AgentSession infra(const Now& now) {
  return {.session_id = "ses_e5f6a7b8-9abc-def0-1234-555555555555",
          .cwd = "/Users/demo/infra",
          .project_name = "infra",
          .model = "ollama/qwen3:14b",
          .tasks = {"thinking..."},
          .version = "1.4.0",
          .git_branch = "main",
          .token_history = {3000, 5000, 8000, 6000, 9000, 7000, 11000, 8000, 10000},
          .first_prompt = "Refactor Terraform modules for multi-region",
          .config_root = "~/.local/share/opencode",
          .agent_cli = AgentCli::OpenCode,
          .started_at_ms = ago(now, 480'000),
          .context_percent = 35.0,
          .input_tokens = 14'200,
          .output_tokens = 3'800,
          .mem_mb = 156,
          .context_window = 200'000,
          .pid = 9500,
          .turn_count = 9,
          .git_added = 1,
          .git_modified = 3,
          .status = SessionStatus::Thinking};
}

/// Each session with its title.
constexpr std::array<std::pair<AgentSession (*)(const Now&), const char*>, 5> SESSIONS = {{
    {webshop, "Stripe payment integration"},
    {ml_pipeline, "Batch inference endpoint"},
    {api_server, "CORS fix + rate limiting"},
    {data_viz, "D3 heatmap component"},
    {infra, "Terraform multi-region refactor"},
}};

constexpr std::array<double, 50> TOKEN_RATES = {
    0,    0,   120, 340,  580,  420, 0,   0,    890, 1200, 950, 680, 0,    0,    450, 780, 1100,
    1350, 920, 610, 0,    340,  670, 890, 1050, 780, 520,  0,   0,   1400, 1180, 850, 620, 410,
    0,    560, 820, 1060, 1280, 940, 700, 480,  0,   0,    380, 720, 1150, 1320, 980, 650};

std::vector<RateLimitInfo> quotas(std::uint64_t now_secs) {
  return {{"claude", 35.0, now_secs + 10'800, 300, 12.0, now_secs + 432'000, 10'080,
           saturating_sub(now_secs, 10)},
          {"codex", 9.0, now_secs + 14'400, 300, 14.0, now_secs + 518'400, 10'080,
           saturating_sub(now_secs, 5)}};
}

}  // namespace

void load_demo_data(App& app) {
  app.sessions.clear();
  for (const auto& [make_session, title] : SESSIONS) {
    app.sessions.push_back(make_session(app.now));
    app.summaries.titles[app.sessions.back().session_id] = title;
  }
  app.rate_limits = quotas(app.now.unix_secs());
  app.token_rate_history.samples.assign(TOKEN_RATES.begin(), TOKEN_RATES.end());
  app.orphan_ports = {{4000, 6543, "node dist/server.js", "old-project"}};
  app.host = HostStats{.cpu_pct = 23.0, .mem_pct = 41.0, .load1 = 1.8};
  app.update_aggregates();
}

}  // namespace orvex
