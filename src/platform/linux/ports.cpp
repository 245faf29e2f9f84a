/*
 * Finds the ports of processes by matching the inodes of listening sockets with the targets of
 * each process's descriptors. The sockets are fetched first, so that no process is looked at when
 * nothing listens.
 */
#include "platform/ports.h"

#include <fmt/core.h>

#include <algorithm>

#include "platform/linux/listeners.h"
#include "platform/linux/posix.h"

namespace orvex::platform {

PortMap listening_ports(std::span<const Pid> pids) {
  PortMap ports;
  if (pids.empty()) return ports;
  auto listeners = listeners_from_netlink();
  // Only a refused netlink request leads here; an empty answer is taken as it is.
  if (!listeners) listeners = listeners_from_proc();
  if (listeners->empty()) return ports;

  std::unordered_map<std::string, Port> port_of_socket;
  for (const Listener& listener : *listeners) {
    port_of_socket.emplace(fmt::format("socket:[{}]", listener.inode), listener.port);
  }
  for (const Pid pid : pids) {
    for (const std::string& target : descriptor_targets(pid)) {
      const auto socket = port_of_socket.find(target);
      // A process without a match gets no entry, and one that holds two sockets on a port lists it
      // twice.
      if (socket != port_of_socket.end()) ports[pid].push_back(socket->second);
    }
  }
  // A process is shown with its first port, which should not depend on descriptor numbers.
  for (auto& [pid, own] : ports) std::ranges::sort(own);
  return ports;
}

}  // namespace orvex::platform
