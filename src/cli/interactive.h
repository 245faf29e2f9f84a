#pragma once

#include "app/app.h"
#include "base/result.h"
#include "cli/key_map.h"

namespace orvex {

/// Runs the screen until the user quits or the terminal fails, and restores the terminal.
Result<> run_tui(App& app, const InteractiveOptions& options);

}  // namespace orvex
