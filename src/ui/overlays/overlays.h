#pragma once

#include <string_view>
#include <vector>

#include "ui/drawing.h"

namespace orvex::ui {

/// Those that are open, the help on top.
void draw_overlays(Buffer& buffer, const App& app);

/// A box in the middle of the screen. It shrinks to leave a margin.
struct Overlay {
  std::string_view title_key;
  int width;
  int height;
  std::vector<Line> lines;
};

Overlay config_popup(const App& app);
Overlay view_menu(const App& app);
Overlay help_overlay(const App& app);

}  // namespace orvex::ui
