#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Searching, trimming and splitting. White space is Unicode's; returned views point into the input.
namespace orvex {

bool is_white_space(char32_t code);

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}
bool equals_ignore_ascii_case(std::string_view a, std::string_view b);
std::string ascii_lower(std::string_view text);
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

std::string_view trim_start(std::string_view text);
std::string_view trim(std::string_view text);
/// Without any of the bytes of `set` at either end.
std::string_view trim_bytes(std::string_view text, std::string_view set);
/// Without the double quotes at either end, and then without the apostrophes.
std::string_view strip_quotes(std::string_view text);

/// The text up to its first white space.
std::string_view up_to_white_space(std::string_view text);
std::vector<std::string_view> split_words(std::string_view text);
/// The pieces between separators, empty ones included.
std::vector<std::string_view> split(std::string_view text, char separator);

/// Takes the next line off `rest`, without its "\n" or "\r\n". The last line needs no line end.
std::optional<std::string_view> next_line(std::string_view& rest);

/// These take the next trimmed line that is not empty, and as named no "```" or "#" line.
std::optional<std::string_view> next_nonempty_line(std::string_view& rest);
std::optional<std::string_view> next_line_without_fence(std::string_view& rest);
std::optional<std::string_view> next_line_without_fence_or_heading(std::string_view& rest);

using LineIterator = std::optional<std::string_view> (*)(std::string_view& rest);
/// Every line that `next` yields from the text, joined by `separator`.
std::string join_lines(std::string_view text, LineIterator next, std::string_view separator = " ");

}  // namespace orvex
