#pragma once

#include <optional>
#include <string>

#include "base/types.h"

namespace orvex {

/// Each is empty when nothing sets it.
struct ClaudeSettings {
  std::string model;
  std::string effort;
};

/// From this program's environment, or else the first settings file that has the key: those of the
/// working folder, of the session's configuration folder, then of the profile.
ClaudeSettings read_claude_settings(const Path& cwd, const Path& config_dir,
                                    const std::optional<Path>& profile);

}  // namespace orvex
