#pragma once

#include "app/app.h"
#include "tui/buffer.h"

namespace orvex::ui {

/// Draws the whole screen as of `app.now`, over whatever the buffer held. Any size is safe.
void draw_frame(tui::Buffer& buffer, const App& app);

}  // namespace orvex::ui
