#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "tui/rect.h"
#include "tui/style.h"

namespace orvex::tui {

/// One grapheme cluster, held inline so that drawing allocates nothing per cell.
struct Cell {
  /// Zero past `size`, so that cells compare whole. A longer cluster loses its end.
  std::array<char, 28> bytes = {' '};
  std::uint8_t size = 1;
  /// 2 for a wide cluster, whose right half is a cell of width 0 without text.
  std::uint8_t width = 1;
  Style style;

  std::string_view text() const { return {bytes.data(), size}; }
};

/// A screenful of cells. Whatever is drawn, every cell holds valid, printable text and no wide
/// cluster is left half. What falls outside the buffer is dropped.
class Buffer {
 public:
  Buffer() = default;
  /// Blank cells; a negative size counts as 0.
  Buffer(int width, int height);

  Rect area() const { return {0, 0, width_, height_}; }
  /// The cells of a row inside `area()`.
  std::span<const Cell> row(int y) const;

  /// Writes from column `x` on, up to but not into column `limit`, with `style` laid over that of
  /// the cells. Gives the column after the text, or `limit` when it was cut.
  int write(int x, int y, int limit, std::string_view text, const Style& style);
  /// Lays a style over the cells and keeps their text.
  void paint(Rect rect, const Style& style);
  /// Blanks the cells and gives them exactly this style.
  void clear(Rect rect, const Style& style = {});

 private:
  Rect clip(Rect rect) const;
  Cell& at(int x, int y) { return cells_[y * width_ + x]; }
  /// Blanks a wide cluster that has a half on each side of the left edge of column `x`.
  void part_at(int x, int y);

  int width_ = 0;
  int height_ = 0;
  std::vector<Cell> cells_;
};

}  // namespace orvex::tui
