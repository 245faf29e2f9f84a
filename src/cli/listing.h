#pragma once

#include <string>

#include "app/app.h"

namespace orvex {

/// The plain text that `--once` prints.
std::string format_listing(const App& app);

}  // namespace orvex
