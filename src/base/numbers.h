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

/// Token counts come from outside files. No request, reply or context window of any model comes
/// near this many, so a larger count is the file's fault and counts as none.
inline constexpr std::uint64_t MAX_TOKENS = 0xFFFF'FFFF;
/// What an agent sums over a session: a million tokens a second for eight years.
inline constexpr std::uint64_t MAX_TOTAL_TOKENS = std::uint64_t{1} << 48;
/// No model that an agent works with has a smaller window.
inline constexpr std::uint64_t MIN_CONTEXT_WINDOW = 1000;

/// The count, unless it is above `most`, which no model could give.
constexpr std::optional<std::uint64_t> plausible_tokens(std::optional<std::uint64_t> count,
                                                        std::uint64_t most = MAX_TOKENS) {
  return count <= most ? count : std::nullopt;
}

/// The size, unless no model could have a context window of that size.
constexpr std::optional<std::uint64_t> plausible_window(std::optional<std::uint64_t> size) {
  return size >= MIN_CONTEXT_WINDOW ? plausible_tokens(size) : std::nullopt;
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

/// A session may go on in a smaller window than it has filled, so that its context is more than
/// the whole window (300 % after a model with a larger one), but no change of model leaves a
/// hundred windows' worth.
inline constexpr double MAX_CONTEXT_PERCENT = 10'000;

/// The share of `window` that the context of one request fills, in percent, as every reader gives
/// it. The context is a count of one request, whatever parts a reader adds up to it, so past
/// MAX_TOKENS it is none; so is a share past MAX_CONTEXT_PERCENT. None, like no window, gives 0.
constexpr double context_percent(std::uint64_t context, std::uint64_t window) {
  const double percent = percent_of(plausible_tokens(context).value_or(0), window);
  return percent <= MAX_CONTEXT_PERCENT ? percent : 0.0;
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
