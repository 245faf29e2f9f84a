/*
 * Runs the program with `--demo` and compares its text listing and its JSON snapshot with fixed
 * expectations. The listing is matched character by character, while the snapshot is checked in
 * pieces for number forms and then parsed to compare the order of the keys in each kind of record.
 * The options come in a different order in the two tests.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>

#include "support/linux/machine.h"

namespace orvex::test {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

// Joins the keys in the order in which the object holds them, so one string comparison catches a
// key that is missing, added or moved.
std::string keys_of(json::Value object) {
  std::vector<std::string_view> keys;
  for (const json::Member member : object.members()) keys.push_back(member.key);
  return fmt::to_string(fmt::join(keys, " "));
}

// Needs an array with at least one item.
json::Value first(json::Value array) { return items_of(array).at(0); }

TEST(Demo, TheListingIsFixedAndNothingIsWritten) {
  const Machine machine;
  // A child without a port leaves a space at the end of its line. The literal is closed and
  // reopened there to keep that space visible, and the compiler joins the pieces into one string.
  EXPECT_EQ(machine.orvex({"--demo", "--once"}).out, R"(orvex — 5 sessions, 0 mcp servers

  7336 webshop(a1b2c3d)     Stripe payment integration ● Exec opus-4-6   CTX: 72% Tok:1.7M Mem:342M 2h 0m
       └─ Edit src/checkout/payment.rs
       7401 cargo build --release 342000K )"
                                                     R"(
       7455 cargo test 28000K )"
                                                     R"(
  8840 ml-pipeline(b2c3d4e) Batch inference endpoint ◌ Wait sonnet-4-6 CTX: 91% Tok:2.5M Mem:128M 47m
       └─ waiting for user input
  9102 api-server(c3d4e5f)  CORS fix + rate limiting ● Exec haiku-4-5  CTX: 42% Tok:373.0k Mem:86M 15m
       └─ Bash npm run dev
       9150 node server.js 98000K :3000
       9178 node worker.js 52000K :3001
       9203 postgres -D /usr/local/var/postgres 24000K :5432
  8901 data-viz(d4e5f6a)    D3 heatmap component ◉ Think gpt-5.4    CTX: 18% Tok:101.5k Mem:64M 5m
       └─ Write src/charts/heatmap.py
       8950 python -m http.server 32000K :8080
  9500 infra(ses_e5f)       Terraform multi-region refactor ◉ Think ollama/qwen3:14b CTX: 35% Tok:18.0k Mem:156M 8m
       └─ thinking...
)");
  // Another run would leave its rate limits under .cache, so the missing folder shows that the
  // demo saved nothing.
  EXPECT_FALSE(machine.home.exists(".cache"));
}

TEST(Demo, TheSnapshotKeepsItsKeysInOrderAndItsNumberForms) {
  const std::string text = Machine().orvex({"--once", "--demo", "--json"}).out;
  // The totals follow from the five sessions in the listing: 342 + 128 + 86 + 64 + 156 = 776 MB,
  // and (72 + 91 + 42 + 18 + 35) / 5 = 51.6 percent. Four are active, as one waits. Whole numbers
  // such as 650.0 keep their decimal.
  EXPECT_THAT(text, HasSubstr(R"(
  "host": {
    "cpu_pct": 23.0,
    "mem_pct": 41.0,
    "load1": 1.8
  },
  "aggregate": {
    "mem_mb": 776,
    "avg_ctx_pct": 51.6,
    "active_count": 4
  },
  "token_rate": 650.0,
  "interval_ms": 2000,
)"));
  // A child without a port keeps the key, with null as its value.
  EXPECT_THAT(text, HasSubstr(R"("port": null)"));
  EXPECT_THAT(text, EndsWith("\"mcp_servers\": []\n}\n"));

  json::Parser parser;
  const json::Value snapshot = parser.parse(text);
  const json::Value session = first(snapshot["sessions"]);
  const json::Value quota = first(snapshot["rate_limits"]);
  // One sample of each kind of record, with its keys in the expected order.
  const std::vector<std::pair<json::Value, std::string>> records = {
      {snapshot,
       "generated_at_ms host aggregate token_rate interval_ms sessions rate_limits orphan_ports "
       "mcp_servers"},
      {session,
       "agent_cli pid session_id project_name cwd config_root status model effort version "
       "context_percent context_window total_tokens input_tokens output_tokens cache_read_tokens "
       "cache_create_tokens turn_count mem_mb git_branch git_added git_modified started_at_ms "
       "elapsed_secs summary current_task children compaction_count token_history subagents "
       "tool_calls chat_messages"},
      {first(session["children"]), "pid command mem_kb port"},
      {first(session["subagents"]), "name status tokens"},
      {first(session["tool_calls"]), "name arg duration_ms"},
      {first(session["chat_messages"]), "role text"},
      {first(snapshot["orphan_ports"]), "port pid command project_name"},
      {quota,
       "source five_hour_pct five_hour_resets_at five_hour_window_minutes seven_day_pct "
       "seven_day_resets_at seven_day_window_minutes updated_at"}};
  for (const auto& [record, keys] : records) EXPECT_EQ(keys_of(record), keys);
  // The snapshot time is in milliseconds and the reset in seconds, hence the division. The reset
  // lies 10,800 seconds, or three hours, after the snapshot.
  EXPECT_EQ(quota["five_hour_resets_at"].u64(), *snapshot["generated_at_ms"].u64() / 1000 + 10'800);
}

}  // namespace
}  // namespace orvex::test
