#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "base/rgb.h"

namespace orvex {

struct GradientStops {
  Rgb start;
  Rgb mid;
  Rgb end;
};

struct Theme {
  std::string_view name;
  GradientStops level_gradient;
  /// Its `mid` is also the colour of Waiting, its `end` that of warning marks.
  GradientStops context_gradient;
  GradientStops output_gradient;
  GradientStops input_gradient;
  GradientStops cache_gradient;
  Rgb bg;
  Rgb fg;
  Rgb title;
  Rgb key;
  Rgb selected_bg;
  Rgb selected_fg;
  Rgb inactive;
  Rgb muted;
  Rgb bar_empty;
  Rgb ok;
  Rgb separator;
  Rgb accent;
  Rgb alert;
  Rgb warning;
  Rgb border_usage;
  Rgb border_tokens;
  Rgb border_system;
  Rgb border_sessions;

  /// The built-in theme of exactly that name.
  static std::optional<Theme> from_name(std::string_view name);
  static Theme default_theme();
  /// The one after this in `THEME_NAMES`, wrapping.
  Theme next() const;
};

extern const std::array<std::string_view, 12> THEME_NAMES;

}  // namespace orvex
