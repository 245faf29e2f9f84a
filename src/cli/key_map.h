#pragma once

#include "app/app.h"
#include "cli/kill_keys.h"
#include "tui/input.h"
#include "tui/rect.h"

namespace orvex {

struct InteractiveOptions {
  /// Nothing is collected, killed or jumped to.
  bool demo = false;
  bool exit_on_jump = false;
  bool mouse = false;
};

/// A key goes to the open overlay, else to the filter line, else to the main screen. Control and
/// Alt are ignored but for the kill keys. `screen` is the area that was drawn.
void handle_event(App& app, KillKeys& kill_keys, const tui::Event& event, tui::Rect screen,
                  const InteractiveOptions& options);

}  // namespace orvex
