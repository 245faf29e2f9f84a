#pragma once

#include <cstdint>
#include <string>

namespace orvex {

using Pid = std::uint32_t;
using Port = std::uint16_t;

/// A file-system path. Unlike text it may hold any bytes, so it is cleaned before it is shown.
using Path = std::string;

}  // namespace orvex
