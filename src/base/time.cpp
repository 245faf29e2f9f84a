/*
 * Turns clock readings into calendar fields and timestamps into milliseconds, with std::chrono
 * doing the calendar arithmetic. Local time is the UTC seconds shifted by the offset stored in the
 * reading, so no time zone data is consulted. Parsing checks the shape of the text before it reads
 * digits at fixed positions, then takes the fraction and the offset from what remains.
 */
#include "base/time.h"

#include <chrono>

namespace orvex {
namespace {

namespace chrono = std::chrono;

CivilTime civil_time(std::int64_t unix_secs) {
  const chrono::sys_seconds instant{chrono::seconds(unix_secs)};
  // Floor rounds towards the past, so an instant before 1970 still counts up from its midnight: -1
  // gives 23:59:59 on 31 December 1969.
  const auto midnight = chrono::floor<chrono::days>(instant);
  const chrono::year_month_day date(midnight);
  const auto secs = static_cast<unsigned>((instant - midnight).count());
  return {.year = static_cast<int>(date.year()),
          .month = static_cast<unsigned>(date.month()),
          .day = static_cast<unsigned>(date.day()),
          .hour = secs / 3600,
          .minute = secs / 60 % 60,
          .second = secs % 60,
          .weekday = chrono::weekday(midnight).c_encoding()};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

/// Whether the text begins like `shape`, in which '0' stands for a digit and '?' for anything.
bool has_shape(std::string_view text, std::string_view shape) {
  if (text.size() < shape.size()) return false;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '0' ? !is_digit(text[i]) : shape[i] != '?' && shape[i] != text[i]) return false;
  }
  return true;
}

// Both places must hold digits, which the callers check with has_shape first.
int two_digits(std::string_view text, std::size_t at) {
  return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

/// Takes an optional ".123456" off the text and gives its whole milliseconds.
int take_fraction_ms(std::string_view& rest) {
  if (!has_shape(rest, ".0")) return 0;
  rest.remove_prefix(1);
  int ms = 0;
  // The weights run 100, 10, 1 and then 0, so further digits are taken off but add nothing:
  // ".1239" gives 123 and ".5" gives 500.
  for (int weight = 100; !rest.empty() && is_digit(rest[0]); weight /= 10) {
    ms += (rest[0] - '0') * weight;
    rest.remove_prefix(1);
  }
  return ms;
}

std::optional<chrono::minutes> parse_offset(std::string_view text) {
  if (text == "Z" || text == "z") return chrono::minutes(0);
  // The size is compared too, because has_shape looks only at the beginning.
  if (text.size() != 6 || !has_shape(text, "?00:00")) return std::nullopt;
  const int hours = two_digits(text, 1);
  const int minutes = two_digits(text, 4);
  if ((text[0] != '+' && text[0] != '-') || hours > 23 || minutes > 59) return std::nullopt;
  return chrono::minutes((text[0] == '-' ? -1 : 1) * (hours * 60 + minutes));
}

}  // namespace

CivilTime utc_time(const Now& now) {
  return civil_time(static_cast<std::int64_t>(now.unix_secs()));
}

CivilTime local_time(const Now& now) {
  return civil_time(static_cast<std::int64_t>(now.unix_secs()) + now.utc_offset_secs);
}

std::optional<std::uint64_t> parse_rfc3339_ms(std::string_view text) {
  constexpr std::string_view shape = "0000-00-00?00:00:00";
  if (!has_shape(text, shape)) return std::nullopt;
  if (text[10] != 'T' && text[10] != 't' && text[10] != ' ') return std::nullopt;

  const auto date = chrono::year(two_digits(text, 0) * 100 + two_digits(text, 2)) /
                    two_digits(text, 5) / two_digits(text, 8);
  const int hour = two_digits(text, 11);
  const int minute = two_digits(text, 14);
  const int second = two_digits(text, 17);
  std::string_view rest = text.substr(shape.size());
  const int ms = take_fraction_ms(rest);
  const auto offset = parse_offset(rest);
  // A missing offset fails here. Second 60, a leap second, passes and counts as the first second
  // of the next minute.
  if (!date.ok() || hour > 23 || minute > 59 || second > 60 || !offset) return std::nullopt;

  // Subtracting the offset leads to UTC: 12:00 at +02:00 is 10:00.
  const chrono::milliseconds since_epoch =
      chrono::sys_days(date).time_since_epoch() - *offset +
      chrono::milliseconds(((hour * 60 + minute) * 60 + second) * 1000 + ms);
  // The result is unsigned, so an earlier instant would wrap to a huge value.
  if (since_epoch.count() < 0) return std::nullopt;
  return since_epoch.count();
}

}  // namespace orvex
