/*
 * Maps a screen cell to the action a click there asks for, and finds where certain items are
 * drawn. Both directions recompute the layout from the same function that drawing uses, so the
 * answers hold only for the same state and screen size. Clicks go through the wide or the narrow
 * branch, which share the lookup of a panel's contents; the reverse lookups first find the panel's
 * rectangle.
 */
#include "ui/hit_test.h"

#include <algorithm>

#include "ui/layout.h"
#include "ui/panels/panels.h"
#include "ui/sessions/geometry.h"

namespace orvex::ui {
namespace {

using Kind = HitTarget::Kind;

/// What a cell of a panel offers in either layout.
std::optional<HitTarget> content_at(const App& app, const PlacedPanel& placed, int column,
                                    int row) {
  // A row of the sessions panel without a session, or a ports cell off the hint, falls through to
  // the empty result, and each layout then supplies its own default.
  if (placed.panel == Panel::Sessions) {
    const auto session = session_at_row(app, placed.rect, row);
    if (session) return HitTarget{.kind = Kind::SelectSession, .session = *session};
  }
  if (placed.panel == Panel::Ports) {
    const auto hint = kill_orphans_hint(app, placed.rect);
    if (hint && hint->contains(column, row)) return HitTarget{Kind::KillOrphans};
  }
  return std::nullopt;
}

HitTarget hit_wide(const App& app, const ScreenLayout& layout, int column, int row) {
  for (const PlacedPanel& placed : layout.panels) {
    // The first panel that holds the cell settles the answer. Without focus or zoom in this
    // layout, its empty parts yield `Nothing`.
    if (placed.rect.contains(column, row))
      return content_at(app, placed, column, row).value_or(HitTarget{});
  }
  return {};
}

HitTarget hit_narrow(const App& app, const ScreenLayout& layout, int column, int row) {
  for (const auto& [tab, rect] : layout.tabs) {
    if (rect.contains(column, row)) return {.kind = Kind::SelectTab, .tab = tab};
  }
  for (const PlacedPanel& placed : layout.panels) {
    if (!placed.rect.contains(column, row)) continue;
    const bool on_marker = zoom_marker_rect(placed.rect).contains(column, row);
    // Contents win over the panel itself: a click on a session selects it, and only a cell without
    // contents zooms or focuses.
    return content_at(app, placed, column, row)
        .value_or(HitTarget{.kind = on_marker ? Kind::ToggleZoom : Kind::FocusPanel,
                            .panel = placed.panel});
  }
  return {};
}

/// Where the screen shows a panel, if it does. An overlay may cover any part of it.
std::optional<tui::Rect> panel_on_screen(const App& app, tui::Rect screen, Panel panel) {
  if (app.overlay_open()) return std::nullopt;
  const std::optional<ScreenLayout> layout = screen_layout(app, screen);
  if (!layout) return std::nullopt;
  const auto placed = std::ranges::find(layout->panels, panel, &PlacedPanel::panel);
  // A panel that is switched off, has no room or belongs to another tab is missing from the
  // layout.
  if (placed == layout->panels.end()) return std::nullopt;
  return placed->rect;
}

}  // namespace

// Open overlays are not considered here, so a caller has to deal with them before it acts on the
// result.
HitTarget hit_test(const App& app, tui::Rect area, int column, int row) {
  const std::optional<ScreenLayout> layout = screen_layout(app, area);
  if (!layout) return {};
  return layout->wide ? hit_wide(app, *layout, column, row) : hit_narrow(app, *layout, column, row);
}

std::optional<tui::Rect> selected_session_row(const App& app, tui::Rect screen) {
  const std::optional<tui::Rect> panel = panel_on_screen(app, screen, Panel::Sessions);
  if (!panel) return std::nullopt;
  const SessionsListGeometry geometry = sessions_list_geometry(app, *panel);
  // Its own row, which names it, not its task's or a subagent's.
  const auto shown = std::ranges::find_if(geometry.rows, [&](const ListRow& row) {
    return row.session == app.selected && row.part == 0;
  });
  if (shown == geometry.rows.end()) return std::nullopt;
  // Under the heading.
  return geometry.list.row(1 + static_cast<int>(shown - geometry.rows.begin()));
}

std::optional<tui::Rect> kill_orphans_hint_on(const App& app, tui::Rect screen) {
  const std::optional<tui::Rect> panel = panel_on_screen(app, screen, Panel::Ports);
  return panel ? kill_orphans_hint(app, *panel) : std::nullopt;
}

// The span does not own its elements and must not outlive them.
std::span<const OrphanPort> orphans_drawn_on(const App& app, tui::Rect screen) {
  const std::optional<tui::Rect> panel = panel_on_screen(app, screen, Panel::Ports);
  return panel ? drawn_orphans(app, *panel) : std::span<const OrphanPort>();
}

}  // namespace orvex::ui
