/*
 * Turns percentages and sample series into styled cells: one-row meters and braille graphs that
 * fit two samples into each cell. Nothing is drawn here; the finished lines go back to the caller.
 * Lengths, dot heights and colour steps all pass through `nearest`, so input outside the range
 * ends at the nearest bound. `cell_samples` lines up both graphs at their right edge, and
 * `ColorRamp::at` supplies the colours.
 */
#include "ui/meters.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "base/utf8.h"

namespace orvex::ui {
namespace {

constexpr int DOTS_PER_CELL = 4;

/// The whole number from 0 to `limit` that is nearest to `value`.
int nearest(double value, int limit) {
  // The limit is applied to the unsigned count, before the cast to `int`, so a huge value cannot
  // overflow it.
  return static_cast<int>(std::min<std::uint64_t>(to_count(std::round(value)), limit));
}

template <class FillColor>
tui::Line bar(double percent, int cells, Rgb empty, FillColor fill_color) {
  // 42 percent of 10 cells is 4.2, so 4 cells are filled.
  const int filled = nearest(percent / 100 * cells, cells);
  // Filled and empty cells share one glyph. Without colours the dimming tells them apart, and the
  // new style of a filled cell drops it.
  tui::Line line(cells, {"■", {.fg = empty, .monochrome = tui::Monochrome::Dim}});
  for (int i = 0; i < filled; ++i) line[i].style = tui::plain(fill_color(i));
  return line;
}

/// The two samples of one cell; those before the first are 0.
std::pair<double, double> cell_samples(std::span<const double> samples, int cells, int cell) {
  const auto sample = [&](std::ptrdiff_t index) { return index < 0 ? 0.0 : samples[index]; };
  // Counted from the end, so the newest sample is the right half of the last cell. With 5 samples
  // and 3 cells, cell 0 gets indexes -1 and 0, and cell 2 gets 3 and 4.
  const std::ptrdiff_t left = std::ssize(samples) - 2 * (cells - cell);
  return {sample(left), sample(left + 1)};
}

/// The braille character with so many dots in each column, from the bottom up.
std::string braille(int left, int right) {
  constexpr std::array<char32_t, DOTS_PER_CELL + 1> left_dots = {0, 0x40, 0x44, 0x46, 0x47};
  constexpr std::array<char32_t, DOTS_PER_CELL + 1> right_dots = {0, 0x80, 0xA0, 0xB0, 0xB8};
  std::string glyph;
  // The area chart passes what is left of a tall column, which may be above 4 or below 0; the
  // clamp makes that a full or an empty column.
  append_char(glyph, 0x2800 + left_dots[std::clamp(left, 0, DOTS_PER_CELL)] +
                         right_dots[std::clamp(right, 0, DOTS_PER_CELL)]);
  return glyph;
}

}  // namespace

Rgb ColorRamp::at(double percent) const {
  const int step = nearest(percent, 100);
  // Step 50 belongs to the first half, where its progress of 50 gives exactly the middle colour.
  const bool first_half = step <= 50;
  const Rgb from = first_half ? stops_.start : stops_.mid;
  const Rgb to = first_half ? stops_.mid : stops_.end;
  const int progress = first_half ? step : step - 50;
  Rgb color;
  for (const auto channel : {&Rgb::red, &Rgb::green, &Rgb::blue}) {
    // Signed, since a channel may fall: from 200 to 100 at step 25 the change is -50, which gives
    // 150.
    const int change = (to.*channel - from.*channel) * progress / 50;
    color.*channel = static_cast<std::uint8_t>(from.*channel + change);
  }
  return color;
}

tui::Line level_bar(double percent, int cells, const ColorRamp& ramp, Rgb empty) {
  return bar(percent, cells, empty, [&](int) { return ramp.at(100 - percent); });
}

tui::Line gradient_bar(double percent, int cells, const ColorRamp& ramp, Rgb empty) {
  // The colour depends on the cell's place in the whole meter, so a cell keeps it while the filled
  // part grows.
  return bar(percent, cells, empty, [&](int cell) { return ramp.at(percent_of(cell, cells)); });
}

tui::Line braille_sparkline(std::span<const double> samples, int cells, const ColorRamp& ramp,
                            Rgb empty) {
  tui::Line line(cells, {" ", tui::plain(empty)});
  if (samples.empty()) return line;
  for (int cell = 0; cell < cells; ++cell) {
    const auto [left, right] = cell_samples(samples, cells, cell);
    const int left_level = nearest(left * DOTS_PER_CELL, DOTS_PER_CELL);
    const int right_level = nearest(right * DOTS_PER_CELL, DOTS_PER_CELL);
    // A cell without dots stays a blank.
    if (left_level + right_level > 0) line[cell].text = braille(left_level, right_level);
    // The newer of the two samples sets the colour, whereas the area chart takes the larger.
    line[cell].style.fg = ramp.at(right * 100);
  }
  return line;
}

std::vector<tui::Line> braille_area_chart(std::span<const double> samples, int cells, int rows,
                                          const ColorRamp& ramp, Rgb empty) {
  std::vector<tui::Line> chart(rows, tui::Line(cells, {braille(0, 0), tui::plain(empty)}));
  const int dots = rows * DOTS_PER_CELL;
  for (int cell = 0; cell < cells; ++cell) {
    const auto [left, right] = cell_samples(samples, cells, cell);
    const tui::Style style = tui::plain(ramp.at(std::fmax(left, right) * 100));
    int left_level = nearest(left * dots, dots);
    int right_level = nearest(right * dots, dots);
    // Fills from the bottom row up, four dots a row. In 3 rows a sample of 0.8 is 10 dots: 4, 4
    // and 2. A level never exceeds `dots`, so the loop ends before `row` passes the top.
    for (int row = rows - 1; left_level > 0 || right_level > 0; --row) {
      chart[row][cell] = {braille(left_level, right_level), style};
      left_level -= DOTS_PER_CELL;
      right_level -= DOTS_PER_CELL;
    }
  }
  return chart;
}

std::vector<double> sparkline_samples(std::span<const std::uint64_t> history, std::uint64_t full,
                                      int cells) {
  // At least 1, so a `full` of 0 does not divide by zero.
  const double scale = std::max(1.0, static_cast<double>(full));
  std::vector<double> samples;
  // `last` must not be asked for more than the history holds.
  for (const std::uint64_t value : history.last(std::min<std::size_t>(history.size(), 2 * cells))) {
    samples.push_back(static_cast<double>(value) / scale);
  }
  return samples;
}

}  // namespace orvex::ui
