#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/types.h"

// The kernel's listening TCP sockets, IPv4 and IPv6, by two routes.
namespace orvex::platform {

struct Listener {
  Port port;
  std::uint64_t inode;

  auto operator<=>(const Listener&) const = default;
};

/// Far cheaper than the other, but some kernels and sandboxes refuse it.
std::optional<std::vector<Listener>> listeners_from_netlink();
std::vector<Listener> listeners_from_proc();

}  // namespace orvex::platform
