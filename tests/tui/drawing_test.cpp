/*
 * Checks a grid of character cells, the splitting of a rectangle into rows and columns, and the
 * widgets that draw into the grid. Each test draws into a small Buffer and reads it back, as text
 * or as the style of single cells. A shared sample, a titled block around a two-column table, has
 * its exact look pinned once and is then drawn at many sizes.
 */
#include <gmock/gmock.h>

#include "support/screen.h"
#include "tui/layout.h"
#include "tui/widgets.h"

namespace orvex::tui {
namespace {

using test::row_text;
using test::screen_text;

TEST(Buffer, HoldsOnlyPrintableText) {
  Buffer buffer(8, 1);
  // The leading accent has no character to sit on and goes, as do the control, direction and
  // zero-width characters. The bad byte becomes a replacement mark. That leaves four narrow
  // characters and one of two columns, so two of the eight stay blank.
  buffer.write(0, 0, 8, "\u0301a\x1b[\r\n\u009b\u202e\u202cb\xff\u200b🙂\u200d", {});
  EXPECT_EQ(row_text(buffer, 0), "a[b�🙂  ");
}

TEST(Buffer, NeverLeavesHalfAWideCharacter) {
  Buffer full(7, 1);
  // Three wide characters fill six columns and the fourth does not fit. The x must not slip into
  // the free column, and the result is still 7.
  EXPECT_EQ(full.write(0, 0, 7, "一二三四x", {}), 7);
  EXPECT_EQ(row_text(full, 0), "一二三 ");

  // Overwriting one half of a wide character blanks its other half. 五 at column 1 takes columns 1
  // and 2, so columns 0 and 3 become blank. At -1 only its right half would be visible, so a blank
  // stands there.
  const std::vector<std::tuple<int, std::string, std::string>> cases = {
      {0, "a", "a 二三 "}, {1, "a", " a二三 "}, {1, "五", " 五 三 "}, {-1, "五a", " a二三 "}};
  for (const auto& [x, text, row] : cases) {
    Buffer buffer = full;
    buffer.write(x, 0, 7, text, {});
    EXPECT_EQ(row_text(buffer, 0), row);
  }
  // Columns 1 and 2 are the inner halves of two characters, so both vanish.
  full.clear({1, 0, 2, 1});
  EXPECT_EQ(row_text(full, 0), "    三 ");
}

TEST(Layout, SharesOutTheRoom) {
  // Thirds of 10 end at 3.33, 6.67 and 10, and rounding these edges gives 3, 4 and 3 with no gap.
  // When room is short the at_least part keeps its minimum and the fixed lengths share the rest:
  // 18 less 10 leaves 4 and 4.
  const std::vector<std::tuple<int, std::vector<Constraint>, std::vector<int>>> cases = {
      {10, {length(1), at_least(2), length(1)}, {1, 8, 1}},
      {10, {length(1), length(3)}, {1, 3}},
      {10, {ratio(1, 3), ratio(1, 3), ratio(1, 3)}, {3, 4, 3}},
      {58, {percentage(65), percentage(35)}, {38, 20}},
      {18, {length(10), at_least(10), length(10)}, {4, 10, 4}},
      {3, {length(2), at_least(5)}, {0, 3}},
      {0, {length(1), ratio(1, 2)}, {0, 0}},
  };
  for (const auto& [room, constraints, sizes] : cases) {
    std::vector<Rect> rows;
    std::vector<Rect> columns;
    // Starting at 5 shows that the parts are placed from the area's own corner.
    int start = 5;
    for (const int size : sizes) {
      rows.push_back({0, start, 1, size});
      columns.push_back({start, 0, size, 1});
      start += size;
    }
    EXPECT_EQ(split_rows({0, 5, 1, room}, constraints), rows) << room;
    EXPECT_EQ(split_columns({5, 0, room, 1}, constraints), columns) << room;
  }
}

void draw_sample(Buffer& buffer, Rect area) {
  const Rect inner = draw_block(buffer, area, {.title = {{"中"}}, .title_align = Align::Center});
  const std::vector<TableRow> rows = {{{{{"ab中"}, {"c"}}, {{"defghij"}}}},
                                      {{{{"k", plain(Rgb(1))}}}, {Rgb(2), Rgb(3)}},
                                      {{{{"l"}}}}};
  draw_table(buffer, inner, split_columns(inner, {length(3), at_least(0)}, 1), rows);
}

TEST(Widgets, ClipAtTheirEdgesAndLayerStyles) {
  Buffer buffer(12, 5);
  draw_sample(buffer, {0, 0, 10, 4});
  // The inner width of 8 splits into 3, a gap of 1, and 4, so both texts of the first row are cut.
  // The third row has no room.
  EXPECT_EQ(screen_text(buffer), "╭───中───╮\n│ab… def…│\n│k       │\n╰────────╯\n\n");
  // The span's own foreground wins over the row's, while the background comes from the row. Cells
  // without text take both from the row.
  EXPECT_EQ(buffer.row(2)[1].style, (Style{Rgb(1), Rgb(3)}));
  EXPECT_EQ(buffer.row(2)[8].style, (Style{Rgb(2), Rgb(3)}));
}

TEST(Widgets, AWholeSpanThatDoesNotFitEndsItsLine) {
  // In five columns the whole span just fits after the a. In four it is left out, and b is not
  // drawn in its place.
  const Line line = {{"a"}, {.text = " 123", .whole = true}, {"b"}};
  Buffer buffer(5, 2);
  draw_line(buffer, {0, 0, 5, 1}, line);
  draw_line(buffer, {0, 1, 4, 1}, line);
  EXPECT_EQ(screen_text(buffer), "a 123\na\n");
}

TEST(Widgets, StayInsideTheirAreaAtAnySize) {
  // Width and height each run from 0 to 7, so the area can be empty or reach past the buffer.
  for (int size = 0; size < 64; ++size) {
    const Rect area{1, 1, size % 8, size / 8};
    Buffer buffer(6, 6);
    draw_sample(buffer, area);
    for (int i = 0; i < 36; ++i) {
      EXPECT_TRUE(area.contains(i % 6, i / 6) || buffer.row(i / 6)[i % 6].text() == " ") << size;
    }
  }
}

}  // namespace
}  // namespace orvex::tui
