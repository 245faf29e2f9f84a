#include "app/config.h"
#include "base/utf8.h"
#include "cli/settings_json.h"
#include "collector/claude/session_file.h"
#include "collector/rate_limits.h"
#include "fuzzing.h"

void orvex::fuzz::test_one(std::string_view input) {
  const Path file = scratch_file(input);
  if (const auto session = read_session_file(file)) {
    require(is_valid_utf8(session->session_id) && is_valid_utf8(session->cwd), "cuts are whole");
  }
  if (const auto limits = read_rate_limit_file(file, "claude")) {
    require_sanitised(limits->source);
    require(limits->five_hour_pct || limits->seven_day_pct, "a quota record has a window");
  }
  Config::parse(input, "/home");

  json::Parser parser;
  const auto settings = parser.parse_exact(input);
  if (const auto once = with_status_line(settings ? *settings : json::Value(), "hook")) {
    const auto twice = with_status_line(parser.parse(*once), "hook");
    require(twice && *twice == *once, "rewritten settings read back the same");
  }
}
