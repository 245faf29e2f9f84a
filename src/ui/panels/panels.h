#pragma once

#include "ui/drawing.h"

namespace orvex::ui {

// Each draws its frame over the whole area. None heeds the session filter.
void draw_context_panel(Buffer& buffer, const App& app, Rect area, bool focused);
void draw_quota_panel(Buffer& buffer, const App& app, Rect area, bool focused);
void draw_tokens_panel(Buffer& buffer, const App& app, Rect area, bool focused);
void draw_projects_panel(Buffer& buffer, const App& app, Rect area, bool focused);
void draw_ports_panel(Buffer& buffer, const App& app, Rect area, bool focused);
void draw_mcp_panel(Buffer& buffer, const App& app, Rect area, bool focused);

/// Whether the ports panel in `area` shows its hint to kill the orphans on this screen row.
bool is_kill_orphans_row(const App& app, Rect area, int row);

}  // namespace orvex::ui
