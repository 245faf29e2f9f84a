// Plays an agent, or something an agent started, under whatever name it is linked to. It obeys
//
//   hold=PATH       keep that file open
//   listen[6]       listen on a free loopback port
//   spin            use CPU
//   stubborn        ignore SIGTERM, so that only SIGKILL ends it
//   user=ID         become that user and group, as root may; what comes before is done first
//   flip=ID         become that user later, on SIGUSR1
//   -- PROGRAM ...  start that program, usually another stand-in, as a child
//
// and ignores other arguments. Once ready it prints "PID PORT", then waits to be ended. What it
// cannot do it names on standard error, and it exits.
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

template <class Address>
Address listen_on(int family, Address address) {
  const int listener = socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
  auto* general = reinterpret_cast<sockaddr*>(&address);
  socklen_t size = sizeof address;
  if (bind(listener, general, size) != 0 || listen(listener, 1) != 0) return {};
  getsockname(listener, general, &size);
  return address;
}

int listen_on_loopback(bool ipv6) {
  if (ipv6) {
    const sockaddr_in6 address{.sin6_family = AF_INET6, .sin6_addr = in6addr_loopback};
    return ntohs(listen_on(AF_INET6, address).sin6_port);
  }
  const sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  return ntohs(listen_on(AF_INET, address).sin_port);
}

bool become(int id) {
  const auto user = static_cast<uid_t>(id);
  return setgroups(0, nullptr) == 0 && setresgid(user, user, user) == 0 &&
         setresuid(user, user, user) == 0;
}

int flip_to = -1;
void flip(int /*signal*/) { become(flip_to); }

const char* name = "stand-in";

/// Names what failed, with the system's reason, for the test that waits for this one.
int fail(const char* what, const char* argument) {
  dprintf(STDERR_FILENO, "%s: %s %s: %s\n", name, what, argument, std::strerror(errno));
  return 1;
}

}  // namespace

int main(int /*argc*/, char** argv) {
  name = *argv;
  int port = 0;
  bool spin = false;
  for (++argv; *argv != nullptr && std::string_view(*argv) != "--"; ++argv) {
    const std::string_view argument = *argv;
    if (argument.starts_with("hold=") && open(*argv + 5, O_RDONLY | O_CLOEXEC) < 0)
      return fail("cannot open", *argv + 5);
    if (argument.starts_with("listen")) port = listen_on_loopback(argument == "listen6");
    if (argument == "spin") spin = true;
    if (argument == "stubborn") std::signal(SIGTERM, SIG_IGN);
    if (argument.starts_with("user=") && !become(std::stoi(*argv + 5)))
      return fail("cannot become user", *argv + 5);
    if (argument.starts_with("flip=")) {
      flip_to = std::stoi(*argv + 5);
      std::signal(SIGUSR1, flip);
    }
  }
  dprintf(STDOUT_FILENO, "%d %d\n", getpid(), port);
  if (*argv != nullptr && fork() == 0) {
    execv(argv[1], argv + 1);
    _exit(fail("cannot run", argv[1]));
  }

  std::signal(SIGCHLD, SIG_IGN);
  alarm(600);  // Should its test die, it does not stay for ever.
  while (spin) getppid();
  while (true) pause();
}
