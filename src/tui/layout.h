#pragma once

#include <cstdint>
#include <vector>

#include "tui/rect.h"

namespace orvex::tui {

/// What one part of a split asks for.
struct Constraint {
  enum class Kind : std::uint8_t { Length, AtLeast, Ratio };

  Kind kind;
  int value;
  int denominator = 1;
};

/// That many cells. When the room is short these give way, the longest first.
constexpr Constraint length(int cells) { return {Constraint::Kind::Length, cells}; }
/// That many cells and every spare one; of several such parts the first takes them.
constexpr Constraint at_least(int cells) { return {Constraint::Kind::AtLeast, cells}; }
/// A share of the room, rounded so that shares that make a whole leave no gap.
constexpr Constraint ratio(int part, int whole) { return {Constraint::Kind::Ratio, part, whole}; }
constexpr Constraint percentage(int percent) { return ratio(percent, 100); }

/// One part per constraint, all inside `area` and packed from its top or left.
std::vector<Rect> split_rows(Rect area, const std::vector<Constraint>& constraints);
std::vector<Rect> split_columns(Rect area, const std::vector<Constraint>& constraints,
                                int spacing = 0);

}  // namespace orvex::tui
