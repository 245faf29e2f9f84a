#pragma once

#include <optional>
#include <span>

#include "ui/drawing.h"

namespace orvex::ui {

// Each draws its frame over the whole area. None heeds the session filter.
void draw_context_panel(Buffer& buffer, const App& app, Rect area, bool focused);
void draw_quota_panel(Buffer& buffer, const App& app, Rect area, bool focused);
void draw_tokens_panel(Buffer& buffer, const App& app, Rect area, bool focused);
void draw_projects_panel(Buffer& buffer, const App& app, Rect area, bool focused);
void draw_ports_panel(Buffer& buffer, const App& app, Rect area, bool focused);
void draw_mcp_panel(Buffer& buffer, const App& app, Rect area, bool focused);

/// The cells where the ports panel in `area` shows the text of its hint to kill the orphans.
std::optional<Rect> kill_orphans_hint(const App& app, Rect area);
/// The orphans that the ports panel in `area` gives a line of their own, above a drawn hint.
std::span<const OrphanPort> drawn_orphans(const App& app, Rect area);

}  // namespace orvex::ui
