#pragma once

#include <span>
#include <vector>

#include "app/theme.h"
#include "tui/style.h"

namespace orvex::ui {

/// A theme's gradient in 101 steps: 0 is its start, 50 its middle and 100 its end.
class ColorRamp {
 public:
  ColorRamp(const GradientStops& stops) : stops_(stops) {}

  /// The step nearest to a percentage, which is clamped; not-a-number gives step 0.
  Rgb at(double percent) const;

 private:
  GradientStops stops_;
};

/// A meter filled in one colour, that of the share which is not filled.
tui::Line level_bar(double percent, int cells, const ColorRamp& ramp, Rgb empty);
/// A meter whose filled cells run along the ramp.
tui::Line gradient_bar(double percent, int cells, const ColorRamp& ramp, Rgb empty);

/// The newest samples at two per cell, ending at the right. A sample of 1 is the full height.
tui::Line braille_sparkline(std::span<const double> samples, int cells, const ColorRamp& ramp,
                            Rgb empty);
/// The same over several rows, top row first.
std::vector<tui::Line> braille_area_chart(std::span<const double> samples, int cells, int rows,
                                          const ColorRamp& ramp, Rgb empty);

/// As much of the end of a history as a sparkline of `cells` shows, in fractions of `full`.
std::vector<double> sparkline_samples(std::span<const std::uint64_t> history, std::uint64_t full,
                                      int cells);

}  // namespace orvex::ui
