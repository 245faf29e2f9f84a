/*
 * Copies the text in one pass and rewrites only escapes inside strings and numbers outside them.
 * Each step takes at least one character off the front, which is what ends the loop. Other
 * malformed input goes through for the parser to refuse.
 */
#include "io/json_repair.h"

#include <cstdint>

#include "base/numbers.h"

namespace orvex::json {
namespace {

constexpr std::size_t ESCAPE_SIZE = 6;
constexpr unsigned HIGH_HALF = 0xD800;
constexpr unsigned LOW_HALF = 0xDC00;

bool starts_with_half(std::string_view text, unsigned half) {
  if (text.size() < ESCAPE_SIZE || !text.starts_with("\\u")) return false;
  // The mask keeps the top six of 16 bits: d83d becomes d800, a high half, and de00 becomes dc00,
  // a low one. Unreadable digits count as 0 and match neither.
  return (parse_integer<unsigned>(text.substr(2, 4), 16).value_or(0) & 0xFC00) == half;
}

/// Copies the escape that the text starts with and gives its size.
std::size_t copy_escape(std::string_view text, std::string& out) {
  const bool high = starts_with_half(text, HIGH_HALF);
  const bool pair = high && starts_with_half(text.substr(ESCAPE_SIZE), LOW_HALF);
  if (!pair && (high || starts_with_half(text, LOW_HALF))) {
    out += "\\ufffd";
    return ESCAPE_SIZE;
  }
  const std::string_view escape = text.substr(0, pair ? 2 * ESCAPE_SIZE : 2);
  out += escape;
  return escape.size();
}

/// Copies the number that the text starts with and gives its size.
std::size_t copy_number(std::string_view text, std::string& out) {
  const std::string_view number = text.substr(0, text.find_first_not_of("0123456789+-.eE"));
  out += number;
  // 18446744073709551616 is one too large for 64 bits and becomes 18446744073709551616.0.
  const bool fits = parse_integer<std::uint64_t>(number) || parse_integer<std::int64_t>(number);
  if (!fits && number.find_first_of(".eE") == std::string_view::npos) out += ".0";
  return number.size();
}

}  // namespace

std::string repair_javascript_json(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool in_string = false;
  while (!text.empty()) {
    const char next = text.front();
    std::size_t size = 1;
    if (in_string && next == '\\') {
      size = copy_escape(text, out);
    } else if (!in_string && (next == '-' || (next >= '0' && next <= '9'))) {
      size = copy_number(text, out);
    } else {
      if (next == '"') in_string = !in_string;
      out += next;
    }
    text.remove_prefix(size);
  }
  return out;
}

}  // namespace orvex::json
