#pragma once

#include <string>
#include <string_view>

#include "base/result.h"
#include "io/json.h"

namespace orvex {

/// The text of Claude Code's settings with `command` as their status line: pretty-printed, keys
/// sorted. Fails on a document that would lose something on the way.
Result<std::string> with_status_line(json::Value settings, std::string_view command);

}  // namespace orvex
