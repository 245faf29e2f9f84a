#pragma once

#include <algorithm>

namespace orvex::tui {

/// A rectangle of cells; (0, 0) is the screen's top left. Sizes are never negative.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  /// One past the last column, and one past the last row.
  constexpr int right() const { return x + width; }
  constexpr int bottom() const { return y + height; }

  constexpr bool contains(int column, int row) const {
    return column >= x && column < right() && row >= y && row < bottom();
  }

  /// Without a margin of that many columns and rows on each side.
  constexpr Rect inset(int columns, int rows) const {
    return {x + columns, y + rows, std::max(0, width - 2 * columns),
            std::max(0, height - 2 * rows)};
  }

  /// The first `count` rows, or as many as there are.
  constexpr Rect first_rows(int count) const { return {x, y, width, std::clamp(count, 0, height)}; }

  /// What is left below the first `count` rows.
  constexpr Rect below(int count) const {
    const int taken = std::clamp(count, 0, height);
    return {x, y + taken, width, height - taken};
  }

  /// One row, or none when `index` is past the last.
  constexpr Rect row(int index) const { return below(index).first_rows(1); }

  bool operator==(const Rect&) const = default;
};

}  // namespace orvex::tui
