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

/// A span that holds a number: clipped without a mark it would read as another one.
Span figure(std::string text, const Style& style);

/// That of the selected row or tab.
Style selection_style(const Theme& theme);

/// A panel's frame, with its number and title in a tab cut into the top border.
tui::Block panel_block(Panel panel, std::string_view title, const Theme& theme, bool focused);

}  // namespace orvex::ui
