#pragma once

#include <string>
#include <vector>

#include "platform/processes.h"

namespace orvex::platform {

/// As `command_text` gives it; empty when the process has none or may not be inspected.
std::string process_command(Pid pid);

/// Windows goes on naming a parent that has ended, and gives its pid to another process. This
/// clears each `ppid` that names no process, or one younger than the child.
void forget_false_parents(std::vector<ProcessRecord>& records);

}  // namespace orvex::platform
