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

/// A key that ends processes counts only when it came by itself, as a deliberate press does.
enum class Arrival : std::uint8_t { Alone, InBurst };

bool is_kill_key(const tui::Event& event);

/// A key goes to the open overlay, else to the filter line, else to the main screen.
/// `screen` is the area that was drawn.
void handle_event(App& app, const tui::Event& event, Arrival arrival, tui::Rect screen,
                  const InteractiveOptions& options);

}  // namespace orvex
