#pragma once

#include "app/app.h"
#include "tui/input.h"
#include "tui/rect.h"

namespace orvex {

struct InteractiveOptions {
  /// Nothing is collected, killed or jumped to.
  bool demo = false;
  bool exit_on_jump = false;
  bool mouse = false;
};

/// Gives the key to the open overlay, else to the filter line, else to the main screen.
void handle_key(App& app, tui::Key key, const InteractiveOptions& options);

/// `screen` is the area that was drawn.
void handle_mouse(App& app, const tui::Mouse& mouse, tui::Rect screen,
                  const InteractiveOptions& options);

}  // namespace orvex
