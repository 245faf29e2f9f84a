/*
 * Builds the themed styles, spans and panel borders that the widgets draw, without touching a
 * buffer itself.
 */
#include "ui/drawing.h"

#include <fmt/core.h>

#include <cstdlib>

namespace orvex::ui {
namespace {

struct PanelFrame {
  std::string_view superscript;
  // A member pointer, so that one constant table serves whichever theme is passed in.
  Rgb Theme::*border;
};

/// In the order of `Panel`.
constexpr std::array<PanelFrame, 7> FRAMES = {{
    {"⁶", &Theme::border_sessions},
    {"⁴", &Theme::border_tokens},
    {"¹", &Theme::border_usage},
    {"²", &Theme::border_usage},
    {"³", &Theme::border_tokens},
    {"⁵", &Theme::border_system},
    {"⁷", &Theme::border_system},
}};

}  // namespace

// `whole` makes `draw_line` drop a figure that does not fit instead of showing its first digits.
Span figure(std::string text, const Style& style) {
  return {.text = std::move(text), .style = style, .whole = true};
}

// The weights add up to 100, so a grey keeps its channel value; (200, 100, 50) gives 124.
int brightness(Rgb color) { return (30 * color.red + 59 * color.green + 11 * color.blue) / 100; }

Rgb visible_or(const Theme& theme, Rgb color, Rgb substitute) {
  constexpr int least_contrast = 10;
  // A difference of exactly 10 still counts as visible; the substitute is not checked.
  return std::abs(brightness(color) - brightness(theme.bg)) >= least_contrast ? color : substitute;
}

Style separator_style(const Theme& theme) {
  return plain(visible_or(theme, theme.separator, theme.inactive));
}

Style selection_style(const Theme& theme) {
  // The reverse mark keeps a selection visible when the renderer leaves out colours.
  return {theme.selected_fg, theme.selected_bg, tui::Weight::Bold, tui::Monochrome::Reverse};
}

tui::Block panel_block(Panel panel, std::string_view title, const Theme& theme, bool focused) {
  // Indexed by the enum's value, so a new panel needs its entry at the same position.
  const PanelFrame& frame = FRAMES[static_cast<std::size_t>(panel)];
  const Style border = plain(theme.*frame.border);
  return {.border = border,
          .title = {{"┐", border},
                    {std::string(frame.superscript), bold(theme.key)},
                    {fmt::format("{}{}", title, focused ? "(*)" : ""), bold(theme.title)},
                    {"┌", border}}};
}

}  // namespace orvex::ui
