#pragma once

#include <string>
#include <string_view>

#include "platform/environment.h"

namespace orvex {

/// Installs the status-line hook through which Claude Code tells its quota, reporting each step,
/// and gives the exit code.
int run_setup(const platform::UserFolders& folders);

/// The text as one word of a shell command, quoted only when it has to be.
std::string shell_word(std::string_view text);

}  // namespace orvex
