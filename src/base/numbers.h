#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace orvex {

/// Counts come from outside files, so their sums stop at the largest value instead of wrapping.
template <std::same_as<std::uint64_t>... Rest>
constexpr std::uint64_t saturating_add(std::uint64_t sum, Rest... rest) {
  constexpr auto largest = std::numeric_limits<std::uint64_t>::max();
  ((sum = rest > largest - sum ? largest : sum + rest), ...);
  return sum;
}

constexpr std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : 0;
}

/// A real number as a count: the fraction is dropped; negative and not-a-number give 0.
constexpr std::uint64_t to_count(double value) {
  if (value >= 0x1p64) return std::numeric_limits<std::uint64_t>::max();
  return value > 0 ? static_cast<std::uint64_t>(value) : 0;
}

/// `part` in percent of `whole`, not clamped; 0 when `whole` is 0.
constexpr double percent_of(std::uint64_t part, std::uint64_t whole) {
  return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole) * 100.0;
}

/// The integer that the whole text spells, or nothing.
template <std::integral T>
std::optional<T> parse_integer(std::string_view text, int base = 10) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (error != std::errc{} || stop != end) return std::nullopt;
  return value;
}

}  // namespace orvex
