/*
 * Turns raw counts, sizes, durations and model names into the short texts that the panels show.
 * The functions keep no state; those that take the `App` need it only to translate unit suffixes,
 * which are joined straight onto the number. Most pick a unit by comparing against rising
 * thresholds, so the order of the tests matters.
 */
#include "ui/format.h"

#include <fmt/core.h>

#include <cmath>

#include "base/numbers.h"
#include "base/text.h"
#include "base/utf8.h"
#include "ui/messages.h"

namespace orvex::ui {
namespace {

constexpr std::uint64_t MINUTE = 60;
constexpr std::uint64_t HOUR = 60 * MINUTE;
constexpr std::uint64_t DAY = 24 * HOUR;

// An exact multiple of the unit drops its decimals: 2000 gives 2k, while 1500 gives 1.5k and 2001
// gives 2.0k.
std::string scaled_count(std::uint64_t count, int decimals) {
  if (count < 1000) return std::to_string(count);
  const std::uint64_t unit = count < 1'000'000 ? 1000 : 1'000'000;
  return fmt::format("{:.{}f}{}", static_cast<double>(count) / static_cast<double>(unit),
                     count % unit == 0 ? 0 : decimals, unit == 1000 ? 'k' : 'M');
}

std::string amount(const App& app, std::uint64_t number, std::string_view unit_key) {
  return std::to_string(number) + tr(app, unit_key);
}

}  // namespace

// Zero has one digit.
int digit_count(std::uint64_t number) { return static_cast<int>(std::to_string(number).size()); }

std::string format_token_count(std::uint64_t count) { return scaled_count(count, 1); }

// With a width of 4, 12345 is first 12.3k, five columns, and so becomes 12k. The shorter text is
// returned even if it is still too wide.
std::string format_token_count(std::uint64_t count, int width) {
  std::string text = format_token_count(count);
  return std::ssize(text) <= width ? text : scaled_count(count, 0);
}

std::string format_memory_mb(std::uint64_t mb) {
  if (mb < 1024) return fmt::format("{}M", mb);
  return fmt::format("{:.1f}G", static_cast<double>(mb) / 1024);
}

// The division drops the remainder before the megabytes are formatted: 1536 gives 1M.
std::string format_memory_kb(std::uint64_t kb) {
  return kb < 1024 ? fmt::format("{}K", kb) : format_memory_mb(kb / 1024);
}

std::string format_time_ago(const App& app, std::uint64_t secs) {
  if (secs < MINUTE) return amount(app, secs, "time.s_ago");
  if (secs < HOUR) return amount(app, secs / MINUTE, "time.m_ago");
  if (secs < DAY) return amount(app, secs / HOUR, "time.h_ago");
  return amount(app, secs / DAY, "time.d_ago");
}

std::string format_call_duration(std::uint64_t ms) {
  if (ms < 1000) return fmt::format("{}ms", ms);
  if (ms < MINUTE * 1000) return fmt::format("{:.1f}s", static_cast<double>(ms) / 1000);
  // Rounded before it is split, so that the seconds carry into the minutes.
  const std::uint64_t secs = to_count(std::nearbyint(static_cast<double>(ms) / 1000));
  return fmt::format("{}m{}s", secs / MINUTE, secs % MINUTE);
}

std::string format_time_left(const App& app, std::uint64_t secs) {
  if (secs < MINUTE) return amount(app, secs, "time.s");
  if (secs < HOUR) return amount(app, secs / MINUTE, "time.m");
  if (secs < DAY) {
    // `%` and `/` run from left to right: for 7500 s, 7500 % 3600 is 300, and 300 / 60 gives the 5
    // of 2h 5m.
    return amount(app, secs / HOUR, "time.h") + ' ' + amount(app, secs % HOUR / MINUTE, "time.m");
  }
  return amount(app, secs / DAY, "time.d") + ' ' + amount(app, secs % DAY / HOUR, "time.h");
}

std::string format_window_label(const App& app, std::optional<std::uint64_t> minutes,
                                std::string fallback) {
  constexpr std::uint64_t per_hour = HOUR / MINUTE;
  constexpr std::uint64_t per_day = DAY / MINUTE;
  const std::uint64_t length = minutes.value_or(0);
  // Must come before the divisions, since 0 is a multiple of a day and would read as 0d.
  if (length == 0) return fallback;
  // The largest unit goes first: 10080 minutes are 7d, 300 are 5h, and 90 divide into neither and
  // stay 90m.
  if (length % per_day == 0) return amount(app, length / per_day, "time.d");
  if (length % per_hour == 0) return amount(app, length / per_hour, "time.h");
  return amount(app, length, "time.m");
}

std::string short_model_name(std::string_view model, std::uint64_t context_window) {
  constexpr std::string_view prefix = "claude-";
  constexpr std::string_view mark = "[1m]";
  // Noted before the mark is cut off below, so that a marked name keeps it whatever the window's
  // size.
  const bool marked = context_window >= 1'000'000 || contains(model, mark);
  if (model.starts_with(prefix)) model.remove_prefix(prefix.size());
  while (model.ends_with(mark)) model.remove_suffix(mark.size());

  // Splits at the first digit: `opus-4-6` becomes `opus-` and `4-6`, then `opus` and `4.6`. The
  // mark has to be gone by now, as it holds a digit itself. A name without digits is kept whole.
  std::string name(model.substr(0, model.find_first_of("0123456789")));
  if (const std::string_view version = model.substr(name.size()); !version.empty()) {
    while (name.ends_with('-')) name.pop_back();
    name += replace_all(version, "-", ".");
  }
  if (marked) name += mark;
  return name;
}

std::string short_session_id(const AgentSession& session) {
  return std::string(take_chars(session.session_id, 8));
}

}  // namespace orvex::ui
