#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8 by character. A character is a Unicode scalar value, so no cut falls inside one.
namespace orvex {

inline constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;

struct DecodedChar {
  char32_t code;
  std::size_t size;
  bool valid;
};

/// The first character of a non-empty text. An invalid sequence reads as U+FFFD.
DecodedChar decode_char(std::string_view text);
void append_char(std::string& text, char32_t code);
/// Removes the last character, if there is one.
void pop_char(std::string& text);

bool is_valid_utf8(std::string_view bytes);
/// The bytes as text, each invalid sequence replaced by U+FFFD.
std::string to_valid_utf8(std::string_view bytes);

std::size_t char_count(std::string_view text);
/// The first `count` characters.
std::string_view take_chars(std::string_view text, std::size_t count);
/// The text, or when it has more than `count` characters its first `count` - 1 and "…".
std::string truncate_chars(std::string_view text, std::size_t count);
/// The longest prefix of whole characters that has at most `size` bytes.
std::string_view take_bytes(std::string_view text, std::size_t size);

/// Filled with blanks to `count` characters, never cut.
std::string pad_right(std::string_view text, std::size_t count);
std::string pad_left(std::string_view text, std::size_t count);

std::string to_lower(std::string_view text);

}  // namespace orvex
