/*
 * Keeps a grid of styled character cells that text is written into. A wide cluster takes two
 * cells: the first holds its text and width 2, the second is empty with width 0. Writing and
 * clearing first call `part_at` at both edges of the span they replace, so that half a wide
 * cluster is never left behind. Painting changes styles alone and needs no such care.
 */
#include "tui/buffer.h"

#include <algorithm>

#include "base/utf8.h"
#include "base/width.h"

namespace orvex::tui {
namespace {

constexpr std::string_view ZERO_WIDTH_JOINER = "\u200d";

/// What a cell can hold of a cluster.
std::string_view cell_text(std::string_view cluster) {
  if (!decode_char(cluster).valid) return "\ufffd";
  // Cutting comes before the joiners are removed, as the cut itself can leave one at the end.
  cluster = take_bytes(cluster, sizeof(Cell::bytes));
  // A terminal would join the next cell to it.
  while (cluster.ends_with(ZERO_WIDTH_JOINER)) cluster.remove_suffix(ZERO_WIDTH_JOINER.size());
  return cluster;
}

void set_text(Cell& cell, std::string_view text, int width) {
  cell.bytes = {};
  std::ranges::copy(text, cell.bytes.begin());
  cell.size = static_cast<std::uint8_t>(text.size());
  cell.width = static_cast<std::uint8_t>(width);
}

}  // namespace

Buffer::Buffer(int width, int height)
    : width_(std::max(0, width)),
      height_(std::max(0, height)),
      cells_(static_cast<std::size_t>(width_) * height_) {}

std::span<const Cell> Buffer::row(int y) const {
  return std::span(cells_).subspan(y * width_, width_);
}

// Returns the column after the text, or `limit` when the text did not fit or the row is outside.
int Buffer::write(int x, int y, int limit, std::string_view text, const Style& style) {
  if (y < 0 || y >= height_) return limit;
  const int end = std::min(limit, width_);
  while (!text.empty()) {
    const Cluster cluster = first_cluster(text);
    text.remove_prefix(cluster.text.size());
    // A wide cluster with one column left is not written at all.
    if (x + cluster.width > end) return limit;
    // Clusters left of column 0 are skipped but still move `x` on, so the visible rest keeps its
    // place.
    if (cluster.width > 0 && x >= 0) {
      part_at(x, y);
      part_at(x + cluster.width, y);
      Cell& cell = at(x, y);
      set_text(cell, cell_text(cluster.text), cluster.width);
      cell.style.apply(style);
      if (cluster.width == 2) at(x + 1, y) = {{}, 0, 0, cell.style};
    }
    x += cluster.width;
  }
  return x;
}

void Buffer::paint(Rect rect, const Style& style) {
  rect = clip(rect);
  for (int y = rect.y; y < rect.bottom(); ++y) {
    for (int x = rect.x; x < rect.right(); ++x) at(x, y).style.apply(style);
  }
}

void Buffer::clear(Rect rect, const Style& style) {
  rect = clip(rect);
  // An empty span would still split a wide cluster at its edge.
  if (rect.width == 0) return;
  const Cell blank{.style = style};
  for (int y = rect.y; y < rect.bottom(); ++y) {
    part_at(rect.x, y);
    part_at(rect.right(), y);
    std::fill_n(&at(rect.x, y), rect.width, blank);
  }
}

Rect Buffer::clip(Rect rect) const {
  const int x = std::clamp(rect.x, 0, width_);
  const int y = std::clamp(rect.y, 0, height_);
  // With a width of 80, columns -3 to 7 become 0 to 7. The far edge is never below the near one,
  // so no size is negative.
  return {x, y, std::clamp(rect.right(), x, width_) - x, std::clamp(rect.bottom(), y, height_) - y};
}

void Buffer::part_at(int x, int y) {
  // Only a second half has width 0. Both halves become spaces and keep their styles; the right
  // edge of the grid has nothing to part.
  if (x >= width_ || at(x, y).width != 0) return;
  set_text(at(x - 1, y), " ", 1);
  set_text(at(x, y), " ", 1);
}

}  // namespace orvex::tui
