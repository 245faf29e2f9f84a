/*
 * Cuts text by narrowing views of it. White space is judged on characters from decode_char, so a
 * space of several bytes is removed whole. The line readers are layered: each filters what the one
 * below yields and moves the caller's `rest` forward, and join_lines can draw on one of them until
 * it gives nothing.
 */
#include "base/text.h"

#include <algorithm>

#include "base/utf8.h"

namespace orvex {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool is_white_space(char32_t code) {
  if (code < 0x80) return code == ' ' || (code >= 0x09 && code <= 0x0D);
  return code == 0x85 || code == 0xA0 || code == 0x1680 || (code >= 0x2000 && code <= 0x200A) ||
         code == 0x2028 || code == 0x2029 || code == 0x202F || code == 0x205F || code == 0x3000;
}

bool equals_ignore_ascii_case(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, lower, lower);
}

std::string ascii_lower(std::string_view text) {
  std::string result(text);
  std::ranges::transform(result, result.begin(), lower);
  return result;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  // The search goes on behind each match and never looks at the result, so `to` may contain
  // `from`: "a" replaced by "aa" turns "aba" into "aabaa".
  for (auto at = text.find(from); at != std::string_view::npos; at = text.find(from)) {
    result.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  return result.append(text);
}

std::string_view trim_start(std::string_view text) {
  while (!text.empty()) {
    const DecodedChar next = decode_char(text);
    if (!is_white_space(next.code)) break;
    text.remove_prefix(next.size);
  }
  return text;
}

std::string_view trim(std::string_view text) {
  text = trim_start(text);
  while (!text.empty()) {
    // take_bytes steps back to the start of a character, so what follows `head` is the last
    // character, however many bytes it has.
    const std::string_view head = take_bytes(text, text.size() - 1);
    if (!trim_start(text.substr(head.size())).empty()) break;
    text = head;
  }
  return text;
}

std::string_view trim_bytes(std::string_view text, std::string_view set) {
  const auto first = text.find_first_not_of(set);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(set) - first + 1);
}

std::string_view strip_quotes(std::string_view text) {
  // Apostrophes outside double quotes shield them: '"a"' becomes "a" with its double quotes kept.
  return trim_bytes(trim_bytes(text, "\""), "'");
}

std::string_view up_to_white_space(std::string_view text) {
  std::size_t size = 0;
  while (size < text.size()) {
    const DecodedChar next = decode_char(text.substr(size));
    if (is_white_space(next.code)) break;
    size += next.size;
  }
  return text.substr(0, size);
}

std::vector<std::string_view> split_words(std::string_view text) {
  std::vector<std::string_view> words;
  // Trimming before each word makes that word non-empty, so the loop moves on; blank text gives no
  // words.
  for (text = trim_start(text); !text.empty(); text = trim_start(text)) {
    words.push_back(up_to_white_space(text));
    text.remove_prefix(words.back().size());
  }
  return words;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
    pieces.push_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  // What follows the last separator is a piece too, so empty text gives one empty piece.
  pieces.push_back(text);
  return pieces;
}

std::optional<std::string_view> next_line(std::string_view& rest) {
  if (rest.empty()) return std::nullopt;
  const auto end = rest.find('\n');
  std::string_view line = rest.substr(0, end);
  // The extra byte is the line feed; std::min covers a last line without one.
  rest.remove_prefix(std::min(rest.size(), line.size() + 1));
  // A carriage return is part of the line end only before a line feed; at the end of the text it
  // stays.
  if (end != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
  return line;
}

std::optional<std::string_view> next_nonempty_line(std::string_view& rest) {
  while (const auto line = next_line(rest)) {
    if (const std::string_view trimmed = trim(*line); !trimmed.empty()) return trimmed;
  }
  return std::nullopt;
}

// Only the marker lines are dropped; lines between two fences are still yielded.
std::optional<std::string_view> next_line_without_fence(std::string_view& rest) {
  auto line = next_nonempty_line(rest);
  while (line && line->starts_with("```")) line = next_nonempty_line(rest);
  return line;
}

std::optional<std::string_view> next_line_without_fence_or_heading(std::string_view& rest) {
  // Reading on through the fence filter also drops a fence that follows a heading.
  auto line = next_line_without_fence(rest);
  while (line && line->starts_with('#')) line = next_line_without_fence(rest);
  return line;
}

std::string join_lines(std::string_view text, LineIterator next, std::string_view separator) {
  std::string joined(next(text).value_or(""));
  while (const auto line = next(text)) joined.append(separator).append(*line);
  return joined;
}

}  // namespace orvex
