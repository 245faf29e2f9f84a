#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "app/app.h"
#include "tui/rect.h"

namespace orvex::ui {

/// A session's own row and its task's; in tree view its subagents' follow.
inline constexpr int ROWS_PER_SESSION = 2;

struct ListRow {
  /// An index into `App::sessions`.
  std::size_t session;
  /// Which of that session's rows this is.
  int part;
};

/// How the sessions panel is divided, and what its list shows.
struct SessionsListGeometry {
  /// With its heading row.
  tui::Rect list;
  tui::Rect separator;
  tui::Rect detail;
  /// Of all the sessions that pass the filter.
  int rows_total = 0;
  /// Those scrolled off the top.
  int skipped = 0;
  /// Those under the heading, top to bottom.
  std::vector<ListRow> rows;
};

SessionsListGeometry sessions_list_geometry(const App& app, tui::Rect panel);

/// The index of the session that the panel shows on a screen row.
std::optional<std::size_t> session_at_row(const App& app, tui::Rect panel, int row);

}  // namespace orvex::ui
