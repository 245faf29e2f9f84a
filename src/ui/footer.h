#pragma once

#include "ui/drawing.h"

namespace orvex::ui {

/// The filter prompt while one is typed; else key hints, a status item and the session count.
void draw_footer(Buffer& buffer, const App& app, Rect area);

}  // namespace orvex::ui
