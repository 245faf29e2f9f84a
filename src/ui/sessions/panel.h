#pragma once

#include "ui/drawing.h"

namespace orvex::ui {

/// The table of sessions above the detail of the selected one.
void draw_sessions_panel(Buffer& buffer, const App& app, Rect area, bool focused);

}  // namespace orvex::ui
