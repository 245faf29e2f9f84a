/*
 * Holds a colour as three bytes and unpacks it from one number: 0xFF8000 gives red 255, green 128
 * and blue 0.
 */
#pragma once

#include <cstdint>

namespace orvex {

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  constexpr Rgb() = default;
  /// From 0xRRGGBB.
  constexpr Rgb(std::uint32_t hex)
      : red(static_cast<std::uint8_t>(hex >> 16)),
        green(static_cast<std::uint8_t>(hex >> 8)),
        blue(static_cast<std::uint8_t>(hex)) {}

  bool operator==(const Rgb&) const = default;
};

}  // namespace orvex
