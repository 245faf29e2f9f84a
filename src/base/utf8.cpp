/*
 * Decodes UTF-8 one character at a time, and builds validation, repair and lower-casing on that
 * step. Malformed bytes decode to REPLACEMENT_CHAR with a size of at least one, so the loops that
 * remove the decoded size come to an end. Counting, cutting and padding do not decode: they take
 * each byte that is not a continuation byte as the start of a character.
 */
#include "base/utf8.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>

#include "base/numbers.h"

namespace orvex {
namespace {

bool is_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

/// What a lead byte allows: the sequence's size and the range of its second byte, which rules
/// out overlong forms, surrogates and values past U+10FFFF.
struct Lead {
  std::size_t size;
  unsigned low = 0x80;
  unsigned high = 0xBF;
};

Lead classify(unsigned byte) {
  if (byte < 0xC2 || byte > 0xF4) return {0};
  if (byte < 0xE0) return {2};
  if (byte < 0xF0) return {3, byte == 0xE0 ? 0xA0U : 0x80U, byte == 0xED ? 0x9FU : 0xBFU};
  return {4, byte == 0xF0 ? 0x90U : 0x80U, byte == 0xF4 ? 0x8FU : 0xBFU};
}

}  // namespace

// The text must not be empty, since its first byte is read unchecked.
DecodedChar decode_char(std::string_view text) {
  const unsigned first = static_cast<unsigned char>(text[0]);
  if (first < 0x80) return {first, 1, true};
  Lead lead = classify(first);
  if (lead.size == 0) return {REPLACEMENT_CHAR, 1, false};
  // The mask keeps the lead byte's share of the code: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  char32_t code = first & (0x7FU >> lead.size);
  for (std::size_t i = 1; i < lead.size; ++i) {
    // Past the end, 0 lies below every range, so a sequence cut short counts as malformed.
    const unsigned byte = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
    // The byte that does not fit is left for the next call, as it may begin a character: E2 82 41
    // gives a replacement of size 2, then 'A'.
    if (byte < lead.low || byte > lead.high) return {REPLACEMENT_CHAR, i, false};
    code = code << 6 | (byte & 0x3F);
    // Only the second byte can have a narrower range, so the later ones get the default.
    lead = {lead.size};
  }
  return {code, lead.size, true};
}

void append_char(std::string& text, char32_t code) {
  std::array<utf8proc_uint8_t, 4> bytes{};
  const auto size = utf8proc_encode_char(static_cast<utf8proc_int32_t>(code), bytes.data());
  text.append(reinterpret_cast<const char*>(bytes.data()), size);
}

void pop_char(std::string& text) {
  if (!text.empty()) text.resize(take_bytes(text, text.size() - 1).size());
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    const DecodedChar next = decode_char(bytes);
    if (!next.valid) return false;
    bytes.remove_prefix(next.size);
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string text;
  while (!bytes.empty()) {
    const DecodedChar next = decode_char(bytes);
    append_char(text, next.code);
    bytes.remove_prefix(next.size);
  }
  return text;
}

std::size_t char_count(std::string_view text) {
  return text.size() - std::ranges::count_if(text, is_continuation);
}

std::string_view take_chars(std::string_view text, std::size_t count) {
  if (text.size() <= count) return text;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // `count` falls only at character starts: two characters of "héllo" are three bytes.
    if (!is_continuation(text[i]) && count-- == 0) return text.substr(0, i);
  }
  return text;
}

std::string truncate_chars(std::string_view text, std::size_t count) {
  if (take_chars(text, count).size() == text.size()) return std::string(text);
  // The ellipsis is one of the characters allowed: "hello" cut to 4 gives "hel…".
  return std::string(take_chars(text, saturating_sub(count, 1))) + "…";
}

// A cut inside a character moves back to its start, so the result may be shorter than `size`: "é"
// cut to one byte is empty.
std::string_view take_bytes(std::string_view text, std::size_t size) {
  if (text.size() <= size) return text;
  while (size > 0 && is_continuation(text[size])) --size;
  return text.substr(0, size);
}

std::string pad_right(std::string_view text, std::size_t count) {
  return std::string(text).append(saturating_sub(count, char_count(text)), ' ');
}

std::string pad_left(std::string_view text, std::size_t count) {
  return std::string(saturating_sub(count, char_count(text)), ' ').append(text);
}

std::string to_lower(std::string_view text) {
  std::string lower;
  lower.reserve(text.size());
  while (!text.empty()) {
    const DecodedChar next = decode_char(text);
    append_char(lower, utf8proc_tolower(static_cast<utf8proc_int32_t>(next.code)));
    text.remove_prefix(next.size);
  }
  return lower;
}

}  // namespace orvex
