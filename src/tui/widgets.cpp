/*
 * Measures lines of styled spans and draws them into a buffer, alone or as paragraphs, block
 * titles and table cells. All of that text goes through `draw_line`, which stops at the right edge
 * of the area it is given. Paragraphs and tables take one row off the top of their area per line,
 * so once the height is used up nothing more is drawn.
 */
#include "tui/widgets.h"

#include "base/width.h"

namespace orvex::tui {

int line_width(const Line& line) {
  int width = 0;
  for (const Span& span : line) width += display_width(span.text);
  return width;
}

// The search leaves out the last form, so its end is the fallback; `forms` must hold at least one.
Line first_that_fits(std::initializer_list<Line> forms, int width) {
  return *std::find_if(forms.begin(), forms.end() - 1,
                       [&](const Line& form) { return line_width(form) <= width; });
}

Line squeeze(Line line, std::size_t index, int width) {
  // If the other spans take 12 of 20 columns, this one is cut to 8.
  const int others = line_width(line) - display_width(line[index].text);
  line[index].text = truncate_to_width(line[index].text, width - others);
  return line;
}

void draw_line(Buffer& buffer, Rect area, const Line& line, Align align) {
  if (area.height == 0) return;
  int x = area.x;
  if (align != Align::Left) {
    // An overlong line has no spare and starts at the left edge. Centring 7 columns in 10 leaves 1
    // before and 2 after.
    const int spare = std::max(0, area.width - line_width(line));
    x += align == Align::Center ? spare / 2 : spare;
  }
  const int limit = area.right();
  for (const Span& span : line) {
    if (x + display_width(span.text) > limit) {
      // Ends the line, even if a later span would still fit.
      if (span.whole) return;
      buffer.write(x, area.y, limit, truncate_to_width(span.text, limit - x), span.style);
      return;
    }
    x = buffer.write(x, area.y, limit, span.text, span.style);
  }
}

void draw_paragraph(Buffer& buffer, Rect area, std::span<const Line> lines, Align align) {
  for (const Line& line : lines) {
    draw_line(buffer, area, line, align);
    area = area.below(1);
  }
}

void fill(Buffer& buffer, Rect area, std::string_view glyph, const Style& style) {
  for (int y = area.y; y < area.bottom(); ++y) {
    for (int x = area.x; x < area.right(); ++x) buffer.write(x, y, area.right(), glyph, style);
  }
}

Rect draw_block(Buffer& buffer, Rect area, const Block& block) {
  const Rect inner = area.inset(1, 1);
  // Opposite edges need two cells each way; below that nothing is drawn and the inner area has no
  // cells.
  if (area.width < 2 || area.height < 2) return inner;
  const int right = area.right() - 1;
  const auto draw_edge = [&](int y, std::string_view first, std::string_view last) {
    fill(buffer, {area.x, y, 1, 1}, first, block.border);
    fill(buffer, {inner.x, y, inner.width, 1}, "─", block.border);
    fill(buffer, {right, y, 1, 1}, last, block.border);
  };
  draw_edge(area.y, "╭", "╮");
  draw_edge(inner.bottom(), "╰", "╯");
  for (const int x : {area.x, right})
    fill(buffer, {x, inner.y, 1, inner.height}, "│", block.border);
  // Comes after the edges, as it overwrites part of the top one; the inset spares both corners.
  draw_line(buffer, area.inset(1, 0), block.title, block.title_align);
  return inner;
}

void draw_table(Buffer& buffer, Rect area, std::span<const Rect> columns,
                std::span<const TableRow> rows) {
  for (const TableRow& row : rows) {
    if (area.height == 0) return;
    // Must precede the cells, whose spans lay their styles over what is already there.
    buffer.paint(area.first_rows(1), row.style);
    for (std::size_t i = 0; i < std::min(columns.size(), row.cells.size()); ++i) {
      draw_line(buffer, {columns[i].x, area.y, columns[i].width, 1}, row.cells[i]);
    }
    area = area.below(1);
  }
}

}  // namespace orvex::tui
