#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvex {

/// One reading of the clocks. It is taken once per refresh or frame and handed down, so every
/// time rule can be tested without waiting.
struct Now {
  std::uint64_t unix_ms = 0;
  /// Monotonic, from an arbitrary origin: for measuring spans only.
  std::uint64_t steady_ms = 0;
  /// Local time minus UTC.
  std::int32_t utc_offset_secs = 0;

  std::uint64_t unix_secs() const { return unix_ms / 1000; }
};

struct CivilTime {
  int year;
  unsigned month;  ///< 1 to 12
  unsigned day;    ///< 1 to 31
  unsigned hour;
  unsigned minute;
  unsigned second;
  unsigned weekday;  ///< 0 is Sunday
};

CivilTime utc_time(const Now& now);
CivilTime local_time(const Now& now);

/// An RFC 3339 date and time as Unix milliseconds; nothing when malformed or before 1970.
std::optional<std::uint64_t> parse_rfc3339_ms(std::string_view text);

}  // namespace orvex
