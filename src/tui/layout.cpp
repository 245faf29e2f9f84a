/*
 * Splits a rectangle into rows or columns by a list of constraints. Both splits have `solve` turn
 * the constraints into sizes along one axis, then cut the area from its top or left. Those sizes
 * can still add up to more than the room, so the cutting clamps them and late parts may come out
 * empty.
 */
#include "tui/layout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvex::tui {
namespace {

using Kind = Constraint::Kind;

std::vector<int> wanted_sizes(int room, const std::vector<Constraint>& constraints) {
  std::vector<int> sizes;
  double shared = 0.0;
  for (const Constraint& constraint : constraints) {
    if (constraint.kind != Kind::Ratio) {
      sizes.push_back(constraint.value);
      continue;
    }
    // Rounding the running total keeps errors from adding up: three thirds of 10 end at 3, 7 and
    // 10, which gives 3, 4 and 3.
    const double start = std::round(shared);
    shared += static_cast<double>(room) * constraint.value / constraint.denominator;
    sizes.push_back(static_cast<int>(std::round(shared) - start));
  }
  return sizes;
}

/// Takes a cell from the longest fixed part. False when none has a cell left.
bool shorten_longest(std::vector<int>& sizes, const std::vector<Constraint>& constraints) {
  int* longest = nullptr;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    // Strictly greater, so the first of equal parts gives way and a part at 0 is never picked.
    if (constraints[i].kind == Kind::Length && sizes[i] > (longest ? *longest : 0)) {
      longest = &sizes[i];
    }
  }
  if (longest) --*longest;
  return longest != nullptr;
}

std::vector<int> solve(int room, const std::vector<Constraint>& constraints) {
  std::vector<int> sizes = wanted_sizes(room, constraints);
  // Fixed parts of 8 and 6 in a room of 10 shrink by single cells, through 6 and 6, to 5 and 5.
  int spare = room - std::accumulate(sizes.begin(), sizes.end(), 0);
  while (spare < 0 && shorten_longest(sizes, constraints)) ++spare;
  const auto growing = std::ranges::find(constraints, Kind::AtLeast, &Constraint::kind);
  if (spare > 0 && growing != constraints.end()) sizes[growing - constraints.begin()] += spare;
  return sizes;
}

}  // namespace

std::vector<Rect> split_rows(Rect area, const std::vector<Constraint>& constraints) {
  std::vector<Rect> parts;
  for (const int height : solve(area.height, constraints)) {
    parts.push_back(area.first_rows(height));
    area = area.below(height);
  }
  return parts;
}

std::vector<Rect> split_columns(Rect area, const std::vector<Constraint>& constraints,
                                int spacing) {
  const int gaps = spacing * (static_cast<int>(constraints.size()) - 1);
  std::vector<Rect> parts;
  int x = area.x;
  // Gaps come off first: three thirds of width 20 with spacing 1 share 18, so parts of 6 start at
  // 0, 7 and 14.
  for (const int width : solve(std::max(0, area.width - gaps), constraints)) {
    parts.push_back({x, area.y, std::min(width, area.right() - x), area.height});
    x = std::min(x + width + spacing, area.right());
  }
  return parts;
}

}  // namespace orvex::tui
