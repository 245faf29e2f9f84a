#pragma once

#include "ui/drawing.h"

namespace orvex::ui {

/// The title, the host's and the agents' figures as far as they fit, the clock and the counts.
void draw_header(Buffer& buffer, const App& app, Rect area);

}  // namespace orvex::ui
