/*
 * Lists the TCP sockets in the listening state as pairs of port and inode, by a netlink dump or by
 * parsing the tables under /proc/net. The netlink route sends one request per address family over
 * a single socket and drains each reply before the next request. It gives either a complete list
 * or nothing, so an empty list means that nothing listens, and a caller can tell when to turn to
 * the tables.
 */
#include "platform/linux/listeners.h"

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <array>
#include <cstring>

#include "base/numbers.h"
#include "base/text.h"
#include "platform/linux/posix.h"

namespace orvex::platform {
namespace {

bool request_listeners(int socket, std::uint8_t family) {
  struct {
    nlmsghdr header;
    inet_diag_req_v2 body;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.body.sdiag_family = family;
  request.body.sdiag_protocol = IPPROTO_TCP;
  // A bit mask of states: TCP_LISTEN is 10, so this is 1024 and the kernel leaves out sockets in
  // other states.
  request.body.idiag_states = 1U << TCP_LISTEN;
  return ::send(socket, &request, sizeof request, 0) >= 0;
}

/// The start of `bytes` as a `T`, zero-filled where they are too short.
template <class T>
T read_as(std::string_view bytes) {
  // Copied rather than cast, because the bytes in the buffer need not be aligned for `T`.
  T value{};
  std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof value));
  return value;
}

// Appends to `listeners` until the message that ends the dump, which may come several receives
// later. After a false the list may be half filled.
bool receive_listeners(int socket, std::vector<Listener>& listeners) {
  std::array<char, 32768> buffer;
  while (true) {
    const auto size = retry([&] { return ::recv(socket, buffer.data(), buffer.size(), 0); });
    if (size <= 0) return false;
    for (std::string_view rest(buffer.data(), size); rest.size() >= sizeof(nlmsghdr);) {
      const auto header = read_as<nlmsghdr>(rest);
      const std::string_view body = rest.substr(sizeof header);
      if (header.nlmsg_type == NLMSG_DONE) return read_as<int>(body) == 0;
      // A length below the header's own could be 0, and the loop would then never advance.
      if (header.nlmsg_type == NLMSG_ERROR || header.nlmsg_len < sizeof header) return false;
      const auto message = read_as<inet_diag_msg>(body);
      listeners.push_back({ntohs(message.id.idiag_sport), message.idiag_inode});
      rest.remove_prefix(std::min<std::size_t>(rest.size(), NLMSG_ALIGN(header.nlmsg_len)));
    }
  }
}

}  // namespace

std::optional<std::vector<Listener>> listeners_from_netlink() {
  const Handle socket(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!socket) return std::nullopt;
  std::vector<Listener> listeners;
  for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
    if (!request_listeners(fd_of(socket), family)) return std::nullopt;
    // A failure for IPv6 also drops the IPv4 sockets already found.
    if (!receive_listeners(fd_of(socket), listeners)) return std::nullopt;
  }
  return listeners;
}

std::vector<Listener> listeners_from_proc() {
  constexpr std::size_t address = 1, state = 3, inode = 9;
  std::vector<Listener> listeners;
  for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    const std::string table = read_proc_file(path).value_or("");
    for (const std::string_view line : split(table, '\n')) {
      const auto fields = split_words(line);
      // State and port are hexadecimal: "0100007F:1F90" with state "0A" is a listener on port
      // 8080. The heading line drops out here, as its "st" is no number.
      if (fields.size() <= inode || parse_integer<int>(fields[state], 16) != TCP_LISTEN) continue;
      const auto port = parse_integer<Port>(split(fields[address], ':').back(), 16);
      const auto number = parse_integer<std::uint64_t>(fields[inode]);
      if (port && number) listeners.push_back({*port, *number});
    }
  }
  return listeners;
}

}  // namespace orvex::platform
