#include "tui/renderer.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include "base/utf8.h"

namespace orvex::tui {
namespace {

// Without wrapping neither the last cell nor a glyph wider than expected can scroll the screen.
constexpr std::string_view FRAME_START = "\x1b[?7l";
constexpr std::string_view FRAME_END = "\x1b[0m\x1b[?7h";

struct SettledRange {
  char32_t first;
  char32_t last;
  int width;
};

/// Characters whose width does not depend on the terminal or on the age of its Unicode tables.
constexpr std::array<SettledRange, 9> SETTLED = {{
    {0x0020, 0x00AC, 1},  // ASCII, and Latin-1 up to the soft hyphen
    {0x00AE, 0x02FF, 1},  // Latin
    {0x0391, 0x045F, 1},  // Greek, Cyrillic
    {0x2010, 0x2027, 1},  // punctuation
    {0x2070, 0x22FF, 1},  // superscripts, arrows, operators
    {0x2500, 0x25FC, 1},  // box drawing, blocks, shapes
    {0x2800, 0x28FF, 1},  // braille
    {0x3041, 0x30FF, 2},  // kana
    {0x4E00, 0x9FA5, 2},  // Chinese characters
}};

bool has_settled_width(const Cell& cell) {
  const DecodedChar first = decode_char(cell.text());
  return first.size == cell.size && std::ranges::any_of(SETTLED, [&](const SettledRange& range) {
           return first.code >= range.first && first.code <= range.last &&
                  cell.width == range.width;
         });
}

bool same_cells(std::span<const Cell> a, std::span<const Cell> b) {
  static_assert(std::has_unique_object_representations_v<Cell>);
  return std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

/// The bytes of one frame, with what they have made of the terminal's cursor and style so far.
class Output {
 public:
  explicit Output(bool colors) : colors_(colors) {}

  void put(int x, int y, std::string_view text, int width, const Style& style) {
    if (bytes_.empty()) bytes_ = FRAME_START;
    if (cursor_ != std::pair(x, y)) append("\x1b[{};{}H", y + 1, x + 1);
    set_style(colors_ ? Style{style.fg, style.bg, style.weight} : without_colors(style));
    bytes_ += text;
    cursor_ = {x + width, y};
  }

  void forget_cursor() { cursor_.reset(); }

  std::string finish() {
    if (!bytes_.empty()) bytes_ += FRAME_END;
    return std::move(bytes_);
  }

 private:
  static Style without_colors(const Style& style) {
    return {.weight = style.monochrome == Monochrome::Dim ? Weight::Dim : style.weight,
            .monochrome = style.monochrome};
  }

  template <class... Args>
  void append(fmt::format_string<Args...> format, Args&&... args) {
    fmt::format_to(std::back_inserter(bytes_), format, std::forward<Args>(args)...);
  }

  void set_style(const Style& style) {
    if (!style_ || style.weight != style_->weight || style.monochrome != style_->monochrome) {
      bytes_ += "\x1b[0";
      if (style.weight != Weight::Unset) bytes_ += style.weight == Weight::Bold ? ";1" : ";2";
      if (style.monochrome == Monochrome::Reverse) bytes_ += ";7";
      bytes_ += 'm';
      style_ = Style{};
    }
    if (style.fg != style_->fg) set_color('3', style.fg);
    if (style.bg != style_->bg) set_color('4', style.bg);
    style_ = style;
  }

  /// `plane` is the first digit of the colour codes: 3 for the text, 4 for the background.
  void set_color(char plane, Color color) {
    switch (color.kind) {
      case Color::Kind::Unset: return append("\x1b[{}9m", plane);
      case Color::Kind::Red: return append("\x1b[{}1m", plane);
      case Color::Kind::Green: return append("\x1b[{}2m", plane);
      case Color::Kind::True:
        return append("\x1b[{}8;2;{};{};{}m", plane, color.rgb.red, color.rgb.green,
                      color.rgb.blue);
    }
  }

  bool colors_;
  std::string bytes_;
  std::optional<std::pair<int, int>> cursor_;
  std::optional<Style> style_;
};

/// `shown` is empty when the terminal's row is unknown.
void render_row(Output& output, int y, std::span<const Cell> row, std::span<const Cell> shown) {
  if (!shown.empty() && same_cells(row, shown)) return;
  for (int x = 0; x < std::ssize(row); x += row[x].width) {
    const Cell& cell = row[x];
    if (!shown.empty() && same_cells(row.subspan(x, 1), shown.subspan(x, 1))) continue;
    if (has_settled_width(cell)) {
      output.put(x, y, cell.text(), cell.width, cell.style);
      continue;
    }
    // Drawn narrower it would leave old text behind; drawn wider it spills over what follows.
    output.put(x, y, cell.width == 2 ? "  " : " ", cell.width, cell.style);
    output.put(x, y, cell.text(), cell.width, cell.style);
    output.forget_cursor();
    shown = {};
  }
}

}  // namespace

std::string Renderer::render(const Buffer& frame) {
  const bool whole = frame.area() != shown_.area();
  Output output(colors_);
  for (int y = 0; y < frame.area().height; ++y) {
    render_row(output, y, frame.row(y), whole ? std::span<const Cell>() : shown_.row(y));
  }
  std::string bytes = output.finish();
  if (whole || !bytes.empty()) shown_ = frame;
  return bytes;
}

}  // namespace orvex::tui
