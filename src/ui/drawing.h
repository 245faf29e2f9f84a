#pragma once

#include <string>
#include <string_view>

#include "app/app.h"
#include "tui/widgets.h"

namespace orvex::ui {

using tui::bold;
using tui::Buffer;
using tui::Line;
using tui::plain;
using tui::Rect;
using tui::Span;
using tui::Style;

/// A span that is shown whole or not at all: a part of a number would read as another one.
Span figure(std::string text, const Style& style);

/// From 0 for black to 255 for white.
int brightness(Rgb color);
/// The colour, or `substitute` where the theme's background would swallow it.
Rgb visible_or(const Theme& theme, Rgb color, Rgb substitute);
/// That of tree lines, tracks and dividers.
Style separator_style(const Theme& theme);

/// That of the selected row or tab.
Style selection_style(const Theme& theme);

/// A panel's frame, with its number and title in a tab cut into the top border.
tui::Block panel_block(Panel panel, std::string_view title, const Theme& theme, bool focused);

}  // namespace orvex::ui
