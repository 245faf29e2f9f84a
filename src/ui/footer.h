#pragma once

#include "ui/drawing.h"

namespace orvex::ui {

/// The filter prompt while one is typed; else key hints, a status item and the session count.
/// A fresh status message is always shown, in their place where need be.
void draw_footer(Buffer& buffer, const App& app, Rect area);

}  // namespace orvex::ui
