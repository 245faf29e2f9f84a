#pragma once

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "base/rgb.h"

namespace orvex::tui {

struct Color {
  /// `Red` and `Green` are those of the terminal's own palette.
  enum class Kind : std::uint8_t { Unset, Red, Green, True };

  Kind kind = Kind::Unset;
  Rgb rgb;

  constexpr Color() = default;
  constexpr Color(Kind named) : kind(named) {}
  constexpr Color(Rgb value) : kind(Kind::True), rgb(value) {}

  bool operator==(const Color&) const = default;
};

enum class Weight : std::uint8_t { Unset, Bold, Dim };

/// What stands in for a meaningful colour when colours are off.
enum class Monochrome : std::uint8_t { Unset, Reverse, Dim };

/// What is unset shows what lies beneath, in the end the terminal's default.
struct Style {
  Color fg;
  Color bg;
  Weight weight = Weight::Unset;
  Monochrome monochrome = Monochrome::Unset;

  /// Takes over what `top` sets.
  constexpr void apply(const Style& top) {
    if (top.fg.kind != Color::Kind::Unset) fg = top.fg;
    if (top.bg.kind != Color::Kind::Unset) bg = top.bg;
    if (top.weight != Weight::Unset) weight = top.weight;
    if (top.monochrome != Monochrome::Unset) monochrome = top.monochrome;
  }

  bool operator==(const Style&) const = default;
};

constexpr Style plain(Color fg) { return {.fg = fg}; }
constexpr Style bold(Color fg) { return {.fg = fg, .weight = Weight::Bold}; }

struct Span {
  std::string text;
  Style style;
  /// Left out where it does not fit, rather than cut.
  bool whole = false;
};

using Line = std::vector<Span>;

inline void append(Line& line, Line more) {
  line.insert(line.end(), std::move_iterator(more.begin()), std::move_iterator(more.end()));
}

inline Line operator+(Line line, Line more) {
  append(line, std::move(more));
  return line;
}

}  // namespace orvex::tui
