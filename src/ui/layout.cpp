/*
 * Decides where everything on the screen goes, from its size, the panels switched on and the
 * number of sessions. The size class picks one of two layouts: stacked bands for a wide screen, or
 * one tab's panels above a tab bar for a narrow one. Both cut the area into bands, then pair
 * panels with rectangles and leave out those without height. Nothing is stored, so equal inputs
 * give equal layouts.
 */
#include "ui/layout.h"

#include <algorithm>

#include "tui/layout.h"

namespace orvex::ui {
namespace {

using tui::at_least;
using tui::length;
using tui::Rect;

constexpr int WIDE_FROM = 100;
// Also their order from left to right.
constexpr std::array ROW_PANELS = {Panel::Quota, Panel::Tokens, Panel::Projects, Panel::Ports,
                                   Panel::Mcp};
constexpr int MIN_ROW_HEIGHT = 6;
constexpr int MAX_ROW_HEIGHT = 8;
constexpr int MIN_CONTEXT_HEIGHT = 5;
constexpr int MAX_CONTEXT_HEIGHT = 10;

struct WideHeights {
  int context = 0;
  int row = 0;
  int sessions = 0;
};

/// The sessions come first, then the row of small panels; the context gets what both leave.
WideHeights wide_heights(const App& app, int room, bool has_row) {
  // With 5 sessions and a room of 38, the sessions want 2 * 5 + 7 = 17, the row takes 8 of the 21
  // left, and the context takes 5 + 4 = 9 of the remaining 13. With 10 sessions and a room of 22,
  // the sessions are cut from 27 to 16 to keep 6 lines for the row, and the context gets none.
  const int count = static_cast<int>(app.sessions.size());
  const int wanted = app.panels.show_sessions ? std::max(2 * count + 7, 8) : 0;
  WideHeights heights;
  heights.sessions = std::min(wanted, has_row ? std::max(0, room - MIN_ROW_HEIGHT) : room);
  heights.row = has_row ? std::min(room - heights.sessions, MAX_ROW_HEIGHT) : 0;
  const int left = room - heights.sessions - heights.row;
  // Below its minimum the context is dropped altogether, not squeezed.
  if (app.panels.show_context && left >= MIN_CONTEXT_HEIGHT) {
    heights.context = std::min(left, std::clamp(count + 4, MIN_CONTEXT_HEIGHT, MAX_CONTEXT_HEIGHT));
  }
  return heights;
}

std::vector<tui::Constraint> equal_shares(std::size_t count) {
  return {count, tui::ratio(1, static_cast<int>(count))};
}

// Pairs the two lists by position, so `rects` needs at least as many entries as `panels`. Skipping
// zero heights is what keeps a dropped panel from being drawn or clicked.
void place(ScreenLayout& layout, const std::vector<Panel>& panels, const std::vector<Rect>& rects) {
  for (std::size_t i = 0; i < panels.size(); ++i) {
    if (rects[i].height > 0) layout.panels.push_back({panels[i], rects[i]});
  }
}

std::vector<Panel> shown_in_tab(const App& app) {
  // A zoomed panel takes precedence over the tab. Without either, the list is empty and the body
  // stays blank.
  if (const auto zoomed = app.effective_zoomed_panel()) return {*zoomed};
  const auto tab = app.effective_tab();
  return tab ? visible_panels(app.panels, tab_members(*tab)) : std::vector<Panel>();
}

/// Right-aligned, a blank apart. The narrowest screen has room for all of them.
std::vector<PlacedTab> tab_bar_rects(const App& app, Rect bar) {
  const std::vector<Tab> tabs = visible_tabs(app.panels);
  std::vector<PlacedTab> placed(tabs.size());
  int end = bar.right();
  // Runs backwards to build from the right edge: on 60 columns System starts at 49, Usage at 38
  // and Work at 28. The labels are ASCII, so their byte size is their width.
  for (std::size_t i = tabs.size(); i-- > 0;) {
    const int width = static_cast<int>(tab_label(tabs[i]).size());
    placed[i] = {tabs[i], {end - width, bar.y, width, bar.height}};
    end -= width + 1;
  }
  return placed;
}

}  // namespace

SizeClass size_class(Rect area) {
  // Either dimension alone can make a screen too small: 200 by 17 is, despite its width.
  if (area.width < MIN_WIDTH || area.height < MIN_HEIGHT) return SizeClass::TooSmall;
  return area.width < WIDE_FROM ? SizeClass::Narrow : SizeClass::Wide;
}

std::optional<ScreenLayout> screen_layout(const App& app, Rect area) {
  switch (size_class(area)) {
    case SizeClass::Wide: return wide_layout(app, area);
    case SizeClass::Narrow: return narrow_layout(app, area);
    case SizeClass::TooSmall: break;
  }
  return std::nullopt;
}

ScreenLayout wide_layout(const App& app, Rect area) {
  const std::vector<Panel> row = visible_panels(app.panels, ROW_PANELS);
  // The inset takes off the header and footer lines, which are not up for sharing.
  const WideHeights heights = wide_heights(app, area.inset(0, 1).height, !row.empty());
  const std::vector<Rect> bands = tui::split_rows(
      area, {length(1), length(heights.context), length(heights.row),
             app.panels.show_sessions ? at_least(heights.sessions) : length(0), length(1)});
  ScreenLayout layout{.wide = true, .header = bands[0], .footer = bands[4]};
  place(layout, {Panel::Context}, {bands[1]});
  place(layout, row, tui::split_columns(bands[2], equal_shares(row.size())));
  place(layout, {Panel::Sessions}, {bands[3]});
  return layout;
}

ScreenLayout narrow_layout(const App& app, Rect area) {
  const std::vector<Rect> bands =
      tui::split_rows(area, {length(1), at_least(0), length(1), length(1)});
  ScreenLayout layout{.header = bands[0], .tabs = tab_bar_rects(app, bands[2]), .footer = bands[3]};
  const std::vector<Panel> panels = shown_in_tab(app);
  place(layout, panels, tui::split_rows(bands[1], equal_shares(panels.size())));
  return layout;
}

std::string tab_label(Tab tab) {
  // Indexed by the value of `Tab`, so the order has to follow that enum.
  constexpr std::array labels = {" Work(w) ", " Usage(u) ", " System(s) "};
  return labels[static_cast<std::size_t>(tab)];
}

// For a panel that ends at column 60 these are columns 56 to 58, which leaves 59 to the corner.
Rect zoom_marker_rect(Rect panel) { return {panel.right() - 4, panel.y, 3, 1}; }

}  // namespace orvex::ui
