/*
 * Builds JSON by appending to one string. Keys, values and opening brackets first pass through
 * begin_entry, which uses the depth and two flags to decide on a comma and a line break.
 */
#include "io/json_writer.h"

#include <fmt/core.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

#include "base/hygiene.h"
#include "base/utf8.h"

namespace orvex::json {
namespace {

std::string shortest(double number, std::chars_format format) {
  std::array<char, 64> buffer{};
  return {buffer.data(),
          std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, format).ptr};
}

std::string quote(std::string_view text) {
  constexpr std::string_view special = "\"\\\b\t\n\f\r";
  // Matches `special` position by position: the tab at index 3 becomes the letter t. Both strings
  // must keep the same order.
  constexpr std::string_view letters = "\"\\btnfr";
  std::string quoted = "\"";
  while (!text.empty()) {
    const DecodedChar next = decode_char(text);
    if (const auto at = special.find(text[0]); at != std::string_view::npos) {
      quoted += {'\\', letters[at]};
    } else if (disturbs_terminal(next.code)) {
      // Escaped, what a terminal would act on reaches none, and still reads back the same.
      quoted += fmt::format("\\u{:04x}", static_cast<std::uint32_t>(next.code));
    } else {
      append_char(quoted, next.code);
    }
    text.remove_prefix(next.size);
  }
  return quoted + '"';
}

}  // namespace

// The number must be finite, as the text of an infinity has no exponent to parse. 1e16 comes as
// "1e+16" and leaves as "1e16", 0.1 stays "0.1", and 5 becomes "5.0".
std::string format_real(double number) {
  const std::string scientific = shortest(number, std::chars_format::scientific);
  const auto mark = scientific.find('e');
  const int exponent = std::stoi(scientific.substr(mark + 1));
  if (exponent < -5 || exponent > 15) {
    return fmt::format("{}e{}", scientific.substr(0, mark), exponent);
  }
  const std::string fixed = shortest(number, std::chars_format::fixed);
  return fixed.find('.') == std::string::npos ? fixed + ".0" : fixed;
}

void Writer::key(std::string_view name) {
  value(name);
  text_ += style_ == Style::Pretty ? ": " : ":";
  // Set only after the name is written, since begin_entry would otherwise use up the flag on the
  // key itself.
  after_key_ = true;
}

void Writer::value(std::string_view text) { literal(quote(text)); }

void Writer::value(double number) { literal(std::isfinite(number) ? format_real(number) : "null"); }

void Writer::literal(std::string_view json) {
  begin_entry();
  text_ += json;
}

void Writer::open(char bracket) {
  begin_entry();
  text_ += bracket;
  ++depth_;
  has_entries_ = false;
}

void Writer::close(char bracket) {
  // Lowered first, so that the bracket lines up with the line that opened it. An empty pair stays
  // together.
  --depth_;
  if (has_entries_) new_line();
  text_ += bracket;
  // One flag serves all levels, because whatever was just closed is itself an entry of the level
  // around it.
  has_entries_ = true;
}

void Writer::begin_entry() {
  // A value after its key, or at the top level, needs no separator. The exchange comes first so
  // that the flag is cleared in either case.
  if (std::exchange(after_key_, false) || depth_ == 0) return;
  if (std::exchange(has_entries_, true)) text_ += ',';
  new_line();
}

void Writer::new_line() {
  if (style_ == Style::Pretty) text_.append("\n").append(2 * depth_, ' ');
}

}  // namespace orvex::json
