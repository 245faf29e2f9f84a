#include "platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <csignal>
#include <vector>

#include "platform/child_start.h"
#include "platform/linux/posix.h"
#include "platform/vt_modes.h"

namespace orvex::platform {
namespace {

/// Every signal whose default action ends the program, but for the real-time ones, whose range
/// the C library sets at run time.
constexpr std::array FIXED_FATAL_SIGNALS = {
    SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
    SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
    SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
/// These are passed to `read`, so that they never act in the middle of a frame.
constexpr std::array NOTED_SIGNALS = {SIGWINCH, SIGCONT};
/// Those that stop the program. The terminal is given back first.
constexpr std::array STOP_SIGNALS = {SIGTSTP, SIGTTIN, SIGTTOU};

/// The terminal's modes. A signal handler must be able to undo them, so they are global, and
/// `leave` makes only the calls that are safe there.
class Modes {
 public:
  Result<> remember(bool capture_mouse) {
    capture_mouse_ = capture_mouse;
    return ::tcgetattr(STDIN_FILENO, &usual_) == 0 ? Result<>() : system_error();
  }

  Result<> enter() {
    termios raw = usual_;
    ::cfmakeraw(&raw);
    if (retry([&] { return ::tcsetattr(STDIN_FILENO, TCSANOW, &raw); }) != 0) {
      return system_error();
    }
    entered_ = true;
    const Result<> screen = write_all(STDOUT_FILENO, ENTER_SCREEN);
    return screen && capture_mouse_ ? write_all(STDOUT_FILENO, CAPTURE_MOUSE) : screen;
  }

  /// Takes every step, and gives the error number of the first that failed, or 0.
  int leave() {
    if (!entered_.exchange(false)) return 0;
    int first_error = 0;
    const auto step = [&](bool done) {
      if (!done && first_error == 0) first_error = errno;
    };
    if (capture_mouse_) step(try_write_all(STDOUT_FILENO, RELEASE_MOUSE));
    // Flushing keeps unread keys and mouse reports from reaching the shell.
    ::tcflush(STDIN_FILENO, TCIFLUSH);
    step(::tcsetattr(STDIN_FILENO, TCSANOW, &usual_) == 0);
    step(try_write_all(STDOUT_FILENO, LEAVE_SCREEN));
    return first_error;
  }

 private:
  termios usual_{};
  bool capture_mouse_ = false;
  std::atomic<bool> entered_ = false;
};

Modes modes;
std::array<struct sigaction, NSIG> usual_actions;

std::vector<int> fatal_signals() {
  std::vector<int> signals(FIXED_FATAL_SIGNALS.begin(), FIXED_FATAL_SIGNALS.end());
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) signals.push_back(signal);
  return signals;
}
/// The pipe through which a handler wakes `read`.
std::atomic<int> signal_pipe = -1;
/// After a stack overflow the handler needs a stack of its own.
std::array<char, 64 << 10> handler_stack;

void restore_and_die(int signal) {
  // Were the program in the background, touching the terminal would stop it instead.
  std::signal(SIGTTOU, SIG_IGN);
  modes.leave();
  ChildStart::close();
  ::sigaction(signal, &usual_actions[signal], nullptr);
  ::raise(signal);
}

void note(int signal) {
  const int interrupted_errno = errno;
  const auto number = static_cast<char>(signal);
  [[maybe_unused]] const auto written = ::write(signal_pipe, &number, 1);
  errno = interrupted_errno;
}

/// A signal that was ignored when the program started, as under nohup, stays so.
void handle(int signal, void (*handler)(int)) {
  ::sigaction(signal, nullptr, &usual_actions[signal]);
  if (usual_actions[signal].sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART | SA_ONSTACK;
  ::sigaction(signal, &action, nullptr);
}

void note_stop(int signal);

/// Stops the program as the signal does by default. Returns when it has been continued.
void stop_with(int signal) {
  ::sigaction(signal, &usual_actions[signal], nullptr);
  ::raise(signal);
  // Inside its handler the signal waits until it is let through.
  sigset_t only{};
  ::sigemptyset(&only);
  ::sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  handle(signal, note_stop);
}

/// The system stops a program in the background that touches the terminal, and would call the
/// handler again each time the call is retried. The terminal is not the program's then: it stops
/// at once.
void note_stop(int signal) {
  const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
  if (foreground == -1 || foreground == ::getpgrp()) {
    note(signal);
    return;
  }
  const int interrupted_errno = errno;
  stop_with(signal);
  errno = interrupted_errno;
}

/// Returns when the program has been continued.
void suspend(int signal) {
  // Were the program in the background, touching the terminal would stop it before it is given
  // back.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction noting {};
  ::sigaction(SIGTTOU, &ignore, &noting);
  modes.leave();
  ::sigaction(SIGTTOU, &noting, nullptr);
  stop_with(signal);
}

bool is_stop(int signal) { return std::ranges::find(STOP_SIGNALS, signal) != STOP_SIGNALS.end(); }

class LinuxConsole : public Console {
 public:
  LinuxConsole(Handle signals_in, Handle signals_out)
      : signals_in_(std::move(signals_in)), signals_out_(std::move(signals_out)) {
    signal_pipe = fd_of(signals_out_);
    stack_t stack{};
    if (::sigaltstack(nullptr, &stack) == 0 && stack.ss_flags == SS_DISABLE) {
      stack = {.ss_sp = handler_stack.data(), .ss_size = handler_stack.size()};
      ::sigaltstack(&stack, nullptr);
    }
    for (const int signal : fatal_signals()) handle(signal, restore_and_die);
    for (const int signal : NOTED_SIGNALS) handle(signal, note);
    for (const int signal : STOP_SIGNALS) handle(signal, note_stop);
  }

  ~LinuxConsole() override {
    modes.leave();
    for (const int signal : NOTED_SIGNALS) ::sigaction(signal, &usual_actions[signal], nullptr);
    for (const int signal : STOP_SIGNALS) ::sigaction(signal, &usual_actions[signal], nullptr);
    for (const int signal : fatal_signals()) ::sigaction(signal, &usual_actions[signal], nullptr);
  }

  Result<ConsoleSize> size() const override {
    winsize window{};
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &window) != 0) return system_error();
    return ConsoleSize{window.ws_col, window.ws_row};
  }

  Result<> write(std::string_view bytes) override { return write_all(STDOUT_FILENO, bytes); }

  Result<ConsoleInput> read(std::chrono::milliseconds timeout) override {
    std::array<pollfd, 2> waits{{{STDIN_FILENO, POLLIN, 0}, {fd_of(signals_in_), POLLIN, 0}}};
    const auto wait = [&] { return ::poll(waits.data(), 2, static_cast<int>(timeout.count())); };
    if (retry(wait) < 0) return system_error();
    if (waits[1].revents != 0) return take_signals();
    if (waits[0].revents == 0) return ConsoleInput{};

    std::array<char, 4096> bytes;
    const auto count = retry([&] { return ::read(STDIN_FILENO, bytes.data(), bytes.size()); });
    if (count < 0 && errno == EAGAIN) return ConsoleInput{};
    if (count <= 0) return Error{"the terminal has gone away"};
    return ConsoleInput{.bytes = std::string(bytes.data(), count)};
  }

  Result<> close() override {
    const int error = modes.leave();
    return error == 0 ? Result<>() : system_error(error);
  }

 private:
  Result<ConsoleInput> take_signals() {
    bool was_stopped = false;
    for (char signal = 0; ::read(fd_of(signals_in_), &signal, 1) == 1;) {
      if (is_stop(signal)) suspend(signal);
      was_stopped |= signal != SIGWINCH;
    }
    // Meanwhile the shell has had the terminal, and set its own modes.
    if (const Result<> entered = was_stopped ? modes.enter() : Result<>(); !entered) {
      return entered.error();
    }
    return ConsoleInput{.screen_lost = true};
  }

  Handle signals_in_;
  Handle signals_out_;
};

}  // namespace

Result<std::unique_ptr<Console>> Console::open(bool capture_mouse) {
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    return Error{"not a terminal (--once and --json work without one)"};
  }
  if (const auto remembered = modes.remember(capture_mouse); !remembered) return remembered.error();
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC | O_NONBLOCK) != 0) return system_error();
  std::unique_ptr<Console> console =
      std::make_unique<LinuxConsole>(Handle(ends[0]), Handle(ends[1]));
  if (const auto entered = modes.enter(); !entered) return entered.error();
  return console;
}

}  // namespace orvex::platform
