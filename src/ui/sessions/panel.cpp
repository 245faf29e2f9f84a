/*
 * Paints the sessions panel from one geometry, which the table, the separator, the scroll bar and
 * the detail share, so that they agree on rows and offsets. The border is drawn from the same
 * outer area that the geometry insets.
 */
#include "ui/sessions/panel.h"

#include <cmath>

#include "ui/sessions/detail.h"
#include "ui/sessions/geometry.h"
#include "ui/sessions/table.h"

namespace orvex::ui {
namespace {

void draw_scroll_bar(Buffer& buffer, const Theme& theme, Rect bar,
                     const SessionsListGeometry& geometry) {
  const double shown = static_cast<double>(geometry.rows.size());
  // The caller must make sure that some rows are hidden, as the offset is divided by this number.
  const double hidden = geometry.rows_total - shown;
  const int length =
      std::max(1, static_cast<int>(std::ceil(bar.height * shown / geometry.rows_total)));
  // With 10 of 20 rows shown and a bar of 11, the thumb is 6 long; at an offset of 5 it starts at
  // 3.
  const int start =
      static_cast<int>(std::round((bar.height - length) * (geometry.skipped / hidden)));
  fill(buffer, bar, "│", separator_style(theme));
  fill(buffer, bar.below(start).first_rows(length), "┃", plain(theme.fg));
  const Style arrow = plain(theme.border_sessions);
  // The arrows are painted last, over the track and the thumb.
  if (geometry.skipped > 0) fill(buffer, bar.row(0), "↑", arrow);
  if (geometry.skipped < hidden) fill(buffer, bar.row(bar.height - 1), "↓", arrow);
}

}  // namespace

void draw_sessions_panel(Buffer& buffer, const App& app, Rect area, bool focused) {
  draw_block(buffer, area, panel_block(Panel::Sessions, "sessions", app.theme, focused));
  const SessionsListGeometry geometry = sessions_list_geometry(app, area);
  fill(buffer, geometry.separator, "─", plain(app.theme.border_sessions));

  Rect table = geometry.list;
  if (geometry.rows_total > std::ssize(geometry.rows) && table.width >= 3) {
    // The table is narrowed first, so that its right edge is then the column given up to the bar.
    --table.width;
    draw_scroll_bar(buffer, app.theme, {table.right(), table.y, 1, table.height}, geometry);
  }
  draw_sessions_table(buffer, app, table, geometry);
  if (const AgentSession* session = app.selected_session()) {
    draw_session_detail(buffer, app, *session, geometry.detail);
  }
}

}  // namespace orvex::ui
