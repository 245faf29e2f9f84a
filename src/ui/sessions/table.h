#pragma once

#include "ui/drawing.h"
#include "ui/sessions/geometry.h"

namespace orvex::ui {

/// The heading and the geometry's rows. `area` is the list without its scroll bar.
void draw_sessions_table(Buffer& buffer, const App& app, Rect area,
                         const SessionsListGeometry& geometry);

}  // namespace orvex::ui
