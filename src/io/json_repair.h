#pragma once

#include <string>
#include <string_view>

namespace orvex::json {

/// Rewrites what JavaScript's writer produces and our parser refuses: the half surrogate pair left
/// by cutting a string becomes U+FFFD, and an integer beyond 64 bits gets a fraction.
std::string repair_javascript_json(std::string_view text);

}  // namespace orvex::json
