#pragma once

#include <string_view>
#include <vector>

#include "ui/drawing.h"

namespace orvex::ui {

/// Those that are open, the help on top.
void draw_overlays(Buffer& buffer, const App& app);

/// A box in the middle of the screen. It grows to its widest line, as far as the screen allows.
struct Overlay {
  std::string_view title_key;
  int min_width;
  int height;
  std::vector<Line> lines;
};

void draw_overlay(Buffer& buffer, const App& app, const Overlay& overlay);

void draw_config_popup(Buffer& buffer, const App& app);
void draw_view_menu(Buffer& buffer, const App& app);
void draw_help_overlay(Buffer& buffer, const App& app);

}  // namespace orvex::ui
