#pragma once

#include <string_view>

// What every system's console writes to take the screen and to give it back.
namespace orvex::platform {

/// The alternate screen, with the cursor hidden and pasted text marked.
inline constexpr std::string_view ENTER_SCREEN = "\x1b[?1049h\x1b[?25l\x1b[?2004h";
/// It also resets style and wrapping, since a frame may have been cut off half-way.
inline constexpr std::string_view LEAVE_SCREEN = "\x1b[?2004l\x1b[0m\x1b[?7h\x1b[?1049l\x1b[?25h";

/// Buttons and wheel, reported in the form that has no limit on coordinates.
inline constexpr std::string_view CAPTURE_MOUSE = "\x1b[?1000h\x1b[?1006h";
inline constexpr std::string_view RELEASE_MOUSE = "\x1b[?1006l\x1b[?1000l";

}  // namespace orvex::platform
