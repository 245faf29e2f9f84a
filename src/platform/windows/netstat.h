#pragma once

#include <string_view>

#include "platform/ports.h"

namespace orvex::platform {

/// The listening ports in the output of `netstat -ano`, in the order of its rows.
PortMap parse_netstat(std::string_view output);

}  // namespace orvex::platform
