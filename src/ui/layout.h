#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "tui/rect.h"

namespace orvex::ui {

inline constexpr int MIN_WIDTH = 60;
inline constexpr int MIN_HEIGHT = 18;

enum class SizeClass : std::uint8_t { TooSmall, Narrow, Wide };

SizeClass size_class(tui::Rect area);

struct PlacedPanel {
  Panel panel;
  tui::Rect rect;
};

struct PlacedTab {
  Tab tab;
  tui::Rect rect;
};

/// Where everything lies. Drawing and hit testing both start from it.
struct ScreenLayout {
  /// Else narrow, with tabs.
  bool wide = false;
  tui::Rect header;
  std::vector<PlacedPanel> panels;
  /// None in the wide layout.
  std::vector<PlacedTab> tabs;
  tui::Rect footer;
};

/// The layout for a screen of this size; none when it is too small and shows only a notice.
std::optional<ScreenLayout> screen_layout(const App& app, tui::Rect area);
/// Every visible panel there is room for: context, a row of small ones, and the sessions.
ScreenLayout wide_layout(const App& app, tui::Rect area);
/// The panels of one tab, or the zoomed one alone, above a tab bar.
ScreenLayout narrow_layout(const App& app, tui::Rect area);

std::string tab_label(Tab tab);

/// The three cells of a panel's top border that toggle its zoom in the narrow layout.
tui::Rect zoom_marker_rect(tui::Rect panel);

}  // namespace orvex::ui
