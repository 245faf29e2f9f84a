/*
 * Measures, cuts and pads text by terminal column, one grapheme cluster at a time. first_cluster
 * alone decides where a cluster ends and how wide it is; the other functions step through the text
 * by the byte length of the clusters it returns, so they agree on the boundaries.
 */
#include "base/width.h"

#include <utf8proc.h>

#include <algorithm>

#include "base/hygiene.h"
#include "base/utf8.h"

namespace orvex {
namespace {

constexpr char32_t EMOJI_SELECTOR = 0xFE0F;

bool is_ascii(char byte) { return static_cast<unsigned char>(byte) < 0x80; }

/// The longest prefix of whole clusters that takes at most `width` columns.
std::string_view take_columns(std::string_view text, int width) {
  std::size_t size = 0;
  while (size < text.size()) {
    const Cluster cluster = first_cluster(text.substr(size));
    // Going below zero means that the cluster does not fit: with 3 columns and two clusters of 2,
    // the first leaves 1, the second -1, and only the first is kept. Clusters without width still
    // fit at 0.
    width -= cluster.width;
    if (width < 0) break;
    size += cluster.text.size();
  }
  return text.substr(0, size);
}

}  // namespace

Cluster first_cluster(std::string_view text) {
  // The byte after an ASCII one matters, as it may begin a combining mark: "e" before U+0301 must
  // take the long way.
  if (is_ascii(text[0]) && (text.size() == 1 || is_ascii(text[1]))) {
    return {text.substr(0, 1), is_control(text[0]) ? 0 : 1};
  }
  const DecodedChar first = decode_char(text);
  if (!first.valid) return {text.substr(0, first.size), 1};
  if (disturbs_terminal(first.code)) return {text.substr(0, first.size), 0};

  auto last = static_cast<utf8proc_int32_t>(first.code);
  // Carried from call to call, because some breaks depend on more than the two neighbouring
  // characters, as in a run of flag letters.
  utf8proc_int32_t state = 0;
  int width = utf8proc_charwidth(last);
  std::size_t size = first.size;
  while (size < text.size()) {
    const DecodedChar next = decode_char(text.substr(size));
    const auto code = static_cast<utf8proc_int32_t>(next.code);
    if (!next.valid || utf8proc_grapheme_break_stateful(last, code, &state)) break;
    // The selector asks for the emoji form of a symbol, so one column becomes two. The cap holds
    // joined emoji at two columns, where 2 + 0 + 2 would make four.
    const bool widens = next.code == EMOJI_SELECTOR && width > 0;
    width = std::min(2, width + (widens ? 1 : utf8proc_charwidth(code)));
    last = code;
    size += next.size;
  }
  return {text.substr(0, size), width};
}

int display_width(std::string_view text) {
  int width = 0;
  while (!text.empty()) {
    const Cluster cluster = first_cluster(text);
    width += cluster.width;
    text.remove_prefix(cluster.text.size());
  }
  return width;
}

std::string truncate_to_width(std::string_view text, int width) {
  if (width <= 0) return {};
  if (take_columns(text, width).size() == text.size()) return std::string(text);
  // One column goes to the ellipsis: at width 5, "abcdefg" becomes "abcd…".
  return std::string(take_columns(text, width - 1)) + "…";
}

std::string pad_to_width(std::string_view text, int width) {
  // For a text that is too wide the difference is negative, and would turn into a huge unsigned
  // count.
  return std::string(text).append(std::max(0, width - display_width(text)), ' ');
}

}  // namespace orvex
