#include "app/config.h"
#include "base/utf8.h"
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
}
