/*
 * Divides the sessions panel into list, separator and detail, and works out which rows of which
 * sessions the list shows. Heights come first, then the scroll offset, then the rows, since each
 * step needs the result of the one before. session_at_row goes through the same computation, so a
 * screen row maps to the session that is drawn there.
 */
#include "ui/sessions/geometry.h"

#include <algorithm>

namespace orvex::ui {
namespace {

int session_height(const App& app, std::size_t index) {
  const std::size_t subagents = app.tree_view ? app.sessions[index].subagents.size() : 0;
  return ROWS_PER_SESSION + static_cast<int>(subagents);
}

/// The rows that a long list leaves to the rule and the detail area.
int detail_height(const App& app, int inner_height) {
  // An inner height of 30 leaves 10 rows, 12 leaves 6 and 5 leaves 2. The timeline raises the 30
  // to 20, two thirds of the height, and the 12 to 7, as the list side keeps at least 5.
  const int usual =
      inner_height >= 13 ? std::min(inner_height / 2, 10) : std::clamp(inner_height - 3, 0, 6);
  if (!app.show_timeline) return usual;
  return std::max(usual, std::min(inner_height - 5, 2 * inner_height / 3));
}

/// Scrolls just far enough to show the selected session's last row, but never past its first.
int rows_skipped(const App& app, const std::vector<std::size_t>& visible, int room) {
  int top = 0;
  for (const std::size_t index : visible) {
    const int height = session_height(app, index);
    // A session of 2 rows that starts at row 4 needs an offset of 1 in a room of 5. If the session
    // is higher than the room, the upper bound keeps its first row in view.
    if (index == app.selected) return std::clamp(top + height - room, 0, top);
    top += height;
  }
  // The selected session is filtered out, so the list stays at the top.
  return 0;
}

std::vector<ListRow> rows_shown(const App& app, const std::vector<std::size_t>& visible,
                                int skipped, int room) {
  std::vector<ListRow> rows;
  for (const std::size_t index : visible) {
    const int height = session_height(app, index);
    for (int part = skipped; part < height && std::ssize(rows) < room; ++part) {
      rows.push_back({index, part});
    }
    // The offset is used up session by session. With 3 rows to skip and 2 per session, the first
    // session is passed over whole and the second starts at its part 1.
    skipped = std::max(0, skipped - height);
  }
  return rows;
}

}  // namespace

SessionsListGeometry sessions_list_geometry(const App& app, tui::Rect panel) {
  const tui::Rect inner = panel.inset(1, 1);
  const std::vector<std::size_t> visible = app.visible_sessions();
  int rows_total = 0;
  for (const std::size_t index : visible) rows_total += session_height(app, index);

  // The heading is the extra row. A short list takes no more than it needs: 6 rows in a height of
  // 30 make a list of 7, and the detail gets what the separator leaves.
  const int list_height = std::min(inner.height - detail_height(app, inner.height), rows_total + 1);
  const int room = std::max(0, list_height - 1);
  const int skipped = rows_skipped(app, visible, room);
  return {.list = inner.first_rows(list_height),
          .separator = inner.row(list_height),
          .detail = inner.below(list_height + 1),
          .rows_total = rows_total,
          .skipped = skipped,
          .rows = rows_shown(app, visible, skipped, room)};
}

std::optional<std::size_t> session_at_row(const App& app, tui::Rect panel, int row) {
  const SessionsListGeometry geometry = sessions_list_geometry(app, panel);
  // The heading row gives -1, so it maps to no session, like the rows above it.
  const int position = row - geometry.list.y - 1;
  if (position < 0 || position >= std::ssize(geometry.rows)) return std::nullopt;
  return geometry.rows[position].session;
}

}  // namespace orvex::ui
