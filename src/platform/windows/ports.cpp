/*
 * Finds listening TCP ports by running `netstat` and reading its rows, then keeps those of the
 * wanted processes. A failed run gives an empty map, just as no ports do.
 */
#include "platform/ports.h"

#include <algorithm>

#include "base/numbers.h"
#include "base/text.h"
#include "platform/child.h"
#include "platform/windows/netstat.h"

namespace orvex::platform {

PortMap parse_netstat(std::string_view output) {
  PortMap ports;
  while (const auto line = next_line(output)) {
    if (!contains(*line, "LISTENING")) continue;
    const auto fields = split_words(*line);
    if (fields.size() < 2) continue;
    const auto pid = parse_integer<Pid>(fields.back());
    // The port follows the last colon, since an IPv6 address has its own: "[::]:445" gives 445.
    const auto port = parse_integer<Port>(split(fields[1], ':').back());
    if (pid && port) ports[*pid].push_back(*port);
  }
  return ports;
}

PortMap listening_ports(std::span<const Pid> pids) {
  if (pids.empty()) return {};
  const auto netstat = run_child({.program = "netstat", .arguments = {"-ano", "-p", "TCP"}});
  if (!netstat) return {};
  PortMap ports = parse_netstat(netstat->out);
  std::erase_if(ports, [&](const auto& own) { return std::ranges::count(pids, own.first) == 0; });
  return ports;
}

}  // namespace orvex::platform
