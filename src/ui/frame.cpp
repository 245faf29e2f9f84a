/*
 * Draws one complete frame from the application state. The layout is computed once and handed to
 * the drawing steps, which paint header, panels, footer and overlays in that order, so that later
 * steps lie over earlier ones. A screen too small for a layout gets a centred notice and nothing
 * else.
 */
#include "ui/frame.h"

#include <fmt/core.h>

#include "ui/drawing.h"
#include "ui/footer.h"
#include "ui/header.h"
#include "ui/layout.h"
#include "ui/messages.h"
#include "ui/overlays/overlays.h"
#include "ui/panels/panels.h"
#include "ui/sessions/panel.h"

namespace orvex::ui {
namespace {

/// In the order of `Panel`.
constexpr std::array PANEL_DRAWERS = {draw_sessions_panel, draw_projects_panel, draw_context_panel,
                                      draw_quota_panel,    draw_tokens_panel,   draw_ports_panel,
                                      draw_mcp_panel};

void draw_too_small_notice(Buffer& buffer, const App& app) {
  const Rect area = buffer.area();
  // Puts the five lines around the middle: a height of 17 starts them at row 6. Below a height of
  // 4 this is negative and nothing is drawn.
  const int top = area.height / 2 - 2;
  if (top < 0) return;
  // Each dimension is judged by itself, so a 50 by 30 screen shows its width in red and its height
  // in green.
  const auto measure = [](int size, int needed) -> Span {
    return {std::to_string(size),
            plain(size >= needed ? tui::Color::Kind::Green : tui::Color::Kind::Red)};
  };
  const std::string width = tr(app, "term.width");
  const std::string height = tr(app, "term.height");
  const std::vector<Line> lines = {
      {{tr(app, "term.too_small"), bold(app.theme.fg)}},
      {{width + ' '},
       measure(area.width, MIN_WIDTH),
       {' ' + height + ' '},
       measure(area.height, MIN_HEIGHT)},
      {},
      {{tr(app, "term.needed"), bold(app.theme.fg)}},
      {{fmt::format("{} {}  {} {}", width, MIN_WIDTH, height, MIN_HEIGHT)}},
  };
  draw_paragraph(buffer, area.below(top), lines, tui::Align::Center);
}

// The panel's enum value is the index into the table, so a panel added to the enum needs its
// drawer at the same position.
void draw_panel(Buffer& buffer, const App& app, const PlacedPanel& placed, bool focused) {
  PANEL_DRAWERS[static_cast<std::size_t>(placed.panel)](buffer, app, placed.rect, focused);
}

void draw_wide_body(Buffer& buffer, const App& app, const ScreenLayout& layout) {
  // The wide layout has no focused panel, hence the constant `false`.
  for (const PlacedPanel& placed : layout.panels) draw_panel(buffer, app, placed, false);
}

void draw_narrow_body(Buffer& buffer, const App& app, const ScreenLayout& layout) {
  for (const PlacedPanel& placed : layout.panels) {
    draw_panel(buffer, app, placed, placed.panel == app.effective_focused_panel());
    const bool zoomed = placed.panel == app.effective_zoomed_panel();
    // Drawn after the panel, whose top border would otherwise cover it. Hit testing uses the same
    // rectangle, so a click lands where the marker is seen.
    draw_line(buffer, zoom_marker_rect(placed.rect),
              {{zoomed ? " - " : " + ", bold(app.theme.key)}});
  }
  for (const auto& [tab, rect] : layout.tabs) {
    const Style style =
        tab == app.effective_tab() ? selection_style(app.theme) : plain(app.theme.inactive);
    draw_line(buffer, rect, {{tab_label(tab), style}});
  }
}

}  // namespace

void draw_frame(Buffer& buffer, const App& app) {
  const Rect area = buffer.area();
  buffer.clear(area, {app.theme.fg, app.theme.bg});
  const std::optional<ScreenLayout> layout = screen_layout(app, area);
  // Returns before the overlays, so an open one does not show on a screen this small.
  if (!layout) return draw_too_small_notice(buffer, app);

  draw_header(buffer, app, layout->header);
  if (layout->wide) {
    draw_wide_body(buffer, app, *layout);
  } else {
    draw_narrow_body(buffer, app, *layout);
  }
  draw_footer(buffer, app, layout->footer);
  draw_overlays(buffer, app);
}

}  // namespace orvex::ui
