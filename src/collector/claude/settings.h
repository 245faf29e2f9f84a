#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/types.h"

namespace orvex {

/// Each is empty when nothing sets it.
struct ClaudeSettings {
  std::string model;
  std::string effort;
};

/// The settings files that apply in a working folder, the strongest first.
std::vector<Path> claude_settings_paths(const Path& cwd, const std::optional<Path>& profile);

/// From this program's environment, or else the first settings file that has the key.
ClaudeSettings read_claude_settings(const Path& cwd, const std::optional<Path>& profile);

/// Transcripts do not record the window, so it is inferred from the model's name, from the name
/// that the user configured, and from the largest context seen.
std::uint64_t claude_context_window(std::string_view model, std::string_view configured_model,
                                    std::uint64_t peak_context_tokens);

}  // namespace orvex
