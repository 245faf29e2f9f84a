#pragma once

#include <cstdint>
#include <string_view>

namespace orvex {

enum class Language : std::uint8_t { English, Chinese };

/// Chinese when the configured language, or without one the locale, starts with "zh".
Language choose_language(std::string_view configured, std::string_view locale);

}  // namespace orvex
