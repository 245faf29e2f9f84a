#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app.h"

namespace orvex::ui {

int digit_count(std::uint64_t number);

/// "999", "1.5k" or "2M".
std::string format_token_count(std::uint64_t count);
/// The same, but without its decimal when it would not fit `width` columns.
std::string format_token_count(std::uint64_t count, int width);

/// "812M" or "1.5G".
std::string format_memory_mb(std::uint64_t mb);
/// "512K", "2M" or "1.5G".
std::string format_memory_kb(std::uint64_t kb);

/// "5m ago", in the largest whole unit.
std::string format_time_ago(const App& app, std::uint64_t secs);
/// "999ms", "3.4s" or "2m5s".
std::string format_call_duration(std::uint64_t ms);

/// "45s", "2h 5m" or "3d 4h".
std::string format_time_left(const App& app, std::uint64_t secs);
/// A quota window's length in the largest unit that divides it; `fallback` when it is unknown.
std::string format_window_label(const App& app, std::optional<std::uint64_t> minutes,
                                std::string fallback);

/// "opus4.6" for "claude-opus-4-6", with "[1m]" for a window of a million tokens.
std::string short_model_name(std::string_view model, std::uint64_t context_window);
/// The first eight characters.
std::string short_session_id(const AgentSession& session);

}  // namespace orvex::ui
