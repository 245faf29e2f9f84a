#pragma once

#include <cstdint>
#include <string_view>

#include "collector/claude/settings.h"

namespace orvex {

/// Transcripts do not record the window, so it is inferred from the model's name, from the user's
/// settings, and from the largest context seen. The truth to check this against
/// is `context_window.context_window_size` in Claude Code's status-line input.
std::uint64_t claude_context_window(std::string_view model, const ClaudeSettings& settings,
                                    std::uint64_t peak_context_tokens);

}  // namespace orvex
