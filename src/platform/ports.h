#pragma once

#include <span>
#include <unordered_map>
#include <vector>

#include "base/types.h"

namespace orvex::platform {

using PortMap = std::unordered_map<Pid, std::vector<Port>>;

/// The TCP ports on which these processes listen. Looking at a process is costly, hence the list.
PortMap listening_ports(std::span<const Pid> pids);

}  // namespace orvex::platform
