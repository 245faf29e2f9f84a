#pragma once

#include <string>

#include "platform/child.h"

namespace orvex::platform {

/// A `Command` in the form that the system starts.
struct Launch {
  std::wstring application;
  std::wstring command_line;
  /// "NAME=value" entries, each ended by a NUL.
  std::wstring environment;
};

/// Finds the program. A bare name is looked for in the absolute folders of the search path, and
/// never in the current one. A batch file counts only where `batch_command_line` allows it.
Result<Launch> prepare_launch(const Command& command);

}  // namespace orvex::platform
