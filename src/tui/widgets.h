#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "tui/buffer.h"

// Nothing here wraps or scrolls: what does not fit its area is clipped.
namespace orvex::tui {

enum class Align : std::uint8_t { Left, Center, Right };

/// In columns.
int line_width(const Line& line);

/// The first of these forms that fits `width`, else the last.
Line first_that_fits(std::initializer_list<Line> forms, int width);
/// The line with its span at `index` cut as far as it takes for the others to fit `width`.
Line squeeze(Line line, std::size_t index, int width);

/// Draws into the first row of the area. The first span that does not fit ends the line, cut to
/// end in "…" so that its start does not pass for the whole.
void draw_line(Buffer& buffer, Rect area, const Line& line, Align align = Align::Left);
void draw_paragraph(Buffer& buffer, Rect area, std::span<const Line> lines,
                    Align align = Align::Left);

/// Repeats a one-column glyph over the area.
void fill(Buffer& buffer, Rect area, std::string_view glyph, const Style& style);

/// A border with rounded corners and a title on its top edge.
struct Block {
  Style border;
  Line title;
  Align title_align = Align::Left;
};

/// Gives the area inside the border.
Rect draw_block(Buffer& buffer, Rect area, const Block& block);

struct TableRow {
  /// Those missing at the end are empty.
  std::vector<Line> cells;
  /// Lies under the cells' own styles, over the row's whole width.
  Style style;
};

/// One screen row per table row. The columns stand side by side, as `split_columns` gives them.
void draw_table(Buffer& buffer, Rect area, std::span<const Rect> columns,
                std::span<const TableRow> rows);

}  // namespace orvex::tui
