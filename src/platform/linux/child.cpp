#include "platform/child.h"

#include <fcntl.h>
#include <fmt/core.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>

#include "base/background.h"
#include "platform/child_start.h"
#include "platform/environment.h"
#include "platform/linux/posix.h"

namespace orvex::platform {
namespace {

using Clock = std::chrono::steady_clock;

/// One handle for each of standard input, output and error.
using StreamEnds = std::array<Handle, 3>;

Result<> open_pipes(StreamEnds& ours, StreamEnds& theirs) {
  for (int stream = 0; stream < 3; ++stream) {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) return system_error();
    const int our_end = stream == STDIN_FILENO ? 1 : 0;
    ours[stream] = Handle(ends[our_end]);
    theirs[stream] = Handle(ends[1 - our_end]);
    ::fcntl(ends[our_end], F_SETFL, O_NONBLOCK);
  }
  return {};
}

std::vector<std::string> child_environment(const Command& command) {
  std::vector<std::string> entries;
  for (const std::string& name : env_var_names()) {
    const bool replaced =
        std::ranges::any_of(command.env_set, [&](const auto& set) { return set.first == name; });
    if (replaced || std::ranges::count(command.env_remove, name) > 0) continue;
    entries.push_back(fmt::format("{}={}", name, env_var(name).value_or("")));
  }
  for (const auto& [name, value] : command.env_set) {
    entries.push_back(fmt::format("{}={}", name, value));
  }
  return entries;
}

std::vector<char*> c_strings(std::vector<std::string>& texts) {
  std::vector<char*> pointers(texts.size() + 1, nullptr);
  std::ranges::transform(texts, pointers.begin(), [](std::string& text) { return text.data(); });
  return pointers;
}

/// How the child starts: with these streams and no other descriptor, and with default signals.
struct SpawnSettings {
  posix_spawn_file_actions_t actions{};
  posix_spawnattr_t attributes{};

  SpawnSettings(const Command& command, const StreamEnds& streams) {
    ::posix_spawn_file_actions_init(&actions);
    for (int stream = 0; stream < 3 && streams[stream]; ++stream) {
      ::posix_spawn_file_actions_adddup2(&actions, fd_of(streams[stream]), stream);
    }
    ::posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    if (command.working_folder) {
      ::posix_spawn_file_actions_addchdir_np(&actions, command.working_folder->c_str());
    }

    ::posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    ::posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    ::posix_spawnattr_setsigdefault(&attributes, &signals);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // In a session of its own the child has no terminal, and its helpers can be ended with it.
    if (command.streams == Streams::Captured) flags |= POSIX_SPAWN_SETSID;
    ::posix_spawnattr_setflags(&attributes, flags);
  }
  SpawnSettings(const SpawnSettings&) = delete;
  SpawnSettings& operator=(const SpawnSettings&) = delete;
  ~SpawnSettings() {
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
  }
};

/// Has the kernel signal a child when this program ends, even by a signal that cannot be caught.
/// The pipe carries nothing: when either end closes, the other's owner is sent its signal.
class Leash {
 public:
  Leash() = default;
  Leash(const Leash&) = delete;
  Leash& operator=(const Leash&) = delete;
  ~Leash() {
    for (const Handle& end : ends_) ::fcntl(fd_of(end), F_SETFL, 0);
  }

  /// A negative `target` is a process group.
  void tie(pid_t target, int signal) {
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) return;
    ends_ = {Handle(ends[0]), Handle(ends[1])};
    for (const int end : ends) {
      ::fcntl(end, F_SETOWN, target);
      ::fcntl(end, F_SETSIG, signal);
      ::fcntl(end, F_SETFL, O_ASYNC);
    }
  }

 private:
  std::array<Handle, 2> ends_;
};

Result<pid_t> spawn(const Command& command, StreamEnds& ours) {
  StreamEnds theirs;
  if (command.streams == Streams::Captured) {
    if (const auto opened = open_pipes(ours, theirs); !opened) return opened.error();
  }
  std::vector<std::string> arguments = command.arguments;
  arguments.insert(arguments.begin(), command.program);
  std::vector<std::string> environment = child_environment(command);
  const SpawnSettings settings(command, theirs);
  pid_t pid = 0;
  const int error =
      ::posix_spawnp(&pid, command.program.c_str(), &settings.actions, &settings.attributes,
                     c_strings(arguments).data(), c_strings(environment).data());
  if (error != 0) return system_error(error);
  return pid;
}

/// A handler that waits for the starts under way must not interrupt one of them.
struct BlockedSignals {
  sigset_t usual{};

  BlockedSignals() {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &usual);
  }
  BlockedSignals(const BlockedSignals&) = delete;
  ~BlockedSignals() { ::pthread_sigmask(SIG_SETMASK, &usual, nullptr); }
};

Result<pid_t> spawn_on_leash(const Command& command, StreamEnds& ours, Leash& leash) {
  const BlockedSignals blocked;
  const ChildStart start;
  if (const auto permitted = ChildStart::permitted(); !permitted) return permitted.error();
  auto pid = spawn(command, ours);
  if (!pid) return pid;
  // The installer shares our terminal and process group, and may want to clean up.
  command.streams == Streams::Captured ? leash.tie(-*pid, SIGKILL) : leash.tie(*pid, SIGTERM);
  return pid;
}

/// Writes what the pipe takes now, and closes it once all is written or the child has closed it.
void feed(Handle& pipe, std::string_view& input) {
  const auto count = ::write(fd_of(pipe), input.data(), input.size());
  if (count >= 0) input.remove_prefix(count);
  if (input.empty() || (count < 0 && errno != EAGAIN && errno != EINTR)) pipe = Handle();
}

/// Takes what the pipe holds now, and closes it at its end. False when it held nothing.
bool collect(Handle& pipe, std::string& output) {
  if (!pipe) return false;
  std::array<char, 65536> buffer;
  const auto count = retry([&] { return ::read(fd_of(pipe), buffer.data(), buffer.size()); });
  if (count > 0) output.append(buffer.data(), count);
  if (count == 0 || (count < 0 && errno != EAGAIN)) pipe = Handle();
  return count > 0;
}

/// In milliseconds.
int time_left(const Command& command, Clock::time_point start) {
  const auto left = ceil<std::chrono::milliseconds>(start + command.timeout - Clock::now());
  return static_cast<int>(std::max<std::int64_t>(left.count(), 0));
}

/// Serves the pipes until the child has ended. An error when its time was up first, or its output
/// passed the limit.
Result<> exchange(pid_t pid, const Command& command, StreamEnds& pipes, ChildResult& result) {
  auto& [in, out, err] = pipes;
  // The pipes alone do not tell the child's end: a daemon that it leaves behind keeps them open.
  const Handle ended(::syscall(SYS_pidfd_open, pid, 0));
  const Clock::time_point start = Clock::now();
  std::string_view input = command.input;
  while (ended || out || err) {
    std::array<pollfd, 4> waits{{{fd_of(in), POLLOUT, 0},
                                 {fd_of(out), POLLIN, 0},
                                 {fd_of(err), POLLIN, 0},
                                 {fd_of(ended), POLLIN, 0}}};
    const int left = time_left(command, start);
    if (left == 0) return time_out_error();
    ::poll(waits.data(), waits.size(), left);
    if (waits[0].revents != 0) feed(in, input);
    const bool more_out = collect(out, result.out);
    const bool more_err = collect(err, result.err);
    if (result.out.size() + result.err.size() > command.output_limit) return overflow_error();
    if (waits[3].revents != 0 && !more_out && !more_err) break;
  }
  return {};
}

void end_with_helpers(pid_t pid) {
  // Until it is reaped the child keeps its pid, so this cannot hit another process.
  ::kill(-pid, SIGKILL);
  // Inside a call to a dead mount, even that may take any time.
  const auto reap = [pid] { retry([&] { return ::waitpid(pid, nullptr, 0); }); };
  if (!start_detached(reap)) reap();
}

}  // namespace

Result<ChildResult> run_child(const Command& command) {
  StreamEnds pipes;
  Leash leash;
  const auto pid = spawn_on_leash(command, pipes, leash);
  if (!pid) return pid.error();

  ChildResult result;
  if (command.streams == Streams::Captured) {
    if (const auto served = exchange(*pid, command, pipes, result); !served) {
      end_with_helpers(*pid);
      return served.error();
    }
  }
  pipes = {};

  int status = 0;
  if (retry([&] { return ::waitpid(*pid, &status, 0); }) < 0) return system_error();
  result.success = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  result.status_text = WIFEXITED(status) ? fmt::format("exit status: {}", WEXITSTATUS(status))
                                         : fmt::format("signal: {}", WTERMSIG(status));
  return result;
}

}  // namespace orvex::platform
