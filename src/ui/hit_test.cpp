#include "ui/hit_test.h"

#include "ui/layout.h"
#include "ui/panels/panels.h"
#include "ui/sessions/geometry.h"

namespace orvex::ui {
namespace {

using Kind = HitTarget::Kind;

/// What a row of a panel offers in either layout.
std::optional<HitTarget> content_at(const App& app, const PlacedPanel& placed, int row) {
  if (placed.panel == Panel::Sessions) {
    const auto session = session_at_row(app, placed.rect, row);
    if (session) return HitTarget{.kind = Kind::SelectSession, .session = *session};
  }
  if (placed.panel == Panel::Ports && is_kill_orphans_row(app, placed.rect, row)) {
    return HitTarget{Kind::KillOrphans};
  }
  return std::nullopt;
}

HitTarget hit_wide(const App& app, const ScreenLayout& layout, int column, int row) {
  for (const PlacedPanel& placed : layout.panels) {
    if (placed.rect.contains(column, row))
      return content_at(app, placed, row).value_or(HitTarget{});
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
    return content_at(app, placed, row)
        .value_or(HitTarget{.kind = on_marker ? Kind::ToggleZoom : Kind::FocusPanel,
                            .panel = placed.panel});
  }
  return {};
}

}  // namespace

HitTarget hit_test(const App& app, tui::Rect area, int column, int row) {
  switch (size_class(area)) {
    case SizeClass::Wide: return hit_wide(app, wide_layout(app, area), column, row);
    case SizeClass::Narrow: return hit_narrow(app, narrow_layout(app, area), column, row);
    case SizeClass::TooSmall: break;
  }
  return {};
}

}  // namespace orvex::ui
