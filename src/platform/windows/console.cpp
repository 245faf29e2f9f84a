#include "platform/console.h"

#include <array>
#include <atomic>
#include <csignal>
#include <span>

#include "base/numbers.h"
#include "platform/vt_modes.h"
#include "platform/windows/console_events.h"
#include "platform/windows/win32.h"

namespace orvex::platform {
namespace {

HANDLE keys() { return ::GetStdHandle(STD_INPUT_HANDLE); }
HANDLE output() { return ::GetStdHandle(STD_OUTPUT_HANDLE); }

Result<> set_mode(HANDLE stream, DWORD mode) {
  return ::SetConsoleMode(stream, mode) ? Result<>() : system_error();
}

std::optional<DWORD> mode_of(HANDLE stream) {
  DWORD mode = 0;
  return ::GetConsoleMode(stream, &mode) ? std::optional(mode) : std::nullopt;
}

DWORD raw_input_mode(DWORD usual, bool capture_mouse) {
  constexpr DWORD off = ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                        ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_MOUSE_INPUT;
  const DWORD mode = (usual & ~off) | ENABLE_WINDOW_INPUT;
  // In quick-edit mode the console keeps the mouse for selecting text.
  return capture_mouse
             ? (mode & ~ENABLE_QUICK_EDIT_MODE) | ENABLE_EXTENDED_FLAGS | ENABLE_MOUSE_INPUT
             : mode;
}

/// The console's modes. Handlers must be able to undo them, so they are global.
class Modes {
 public:
  Result<> enter(DWORD usual_input, bool capture_mouse) {
    usual_input_ = usual_input;
    // Output may also go through a pipe to a terminal, which needs no setting up.
    usual_output_ = mode_of(output());
    if (usual_output_) {
      constexpr DWORD vt = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;
      if (auto set = set_mode(output(), *usual_output_ | vt); !set) return set;
    }
    entered_ = true;
    if (auto set = set_mode(keys(), raw_input_mode(usual_input, capture_mouse)); !set) return set;
    return write(ENTER_SCREEN);
  }

  /// Once the screen has been given back, a frame that is still on its way is dropped.
  Result<> write(std::string_view bytes) const {
    return entered_ ? write_text(output(), bytes) : Result<>();
  }

  /// Takes every step, and reports the first that failed.
  Result<> leave() {
    if (!entered_.exchange(false)) return {};
    // Flushing keeps unread keys from reaching the shell.
    ::FlushConsoleInputBuffer(keys());
    const std::array steps{set_mode(keys(), usual_input_), write_text(output(), LEAVE_SCREEN),
                           usual_output_ ? set_mode(output(), *usual_output_) : Result<>()};
    for (const Result<>& step : steps) {
      if (!step) return step;
    }
    return {};
  }

 private:
  DWORD usual_input_ = 0;
  std::optional<DWORD> usual_output_;
  std::atomic<bool> entered_ = false;
};

Modes modes;

// Each of these lets the system go on to end the program.
BOOL WINAPI restore_on_break(DWORD /*event*/) {
  (void)modes.leave();
  return FALSE;
}

LONG WINAPI restore_on_crash(EXCEPTION_POINTERS* /*exception*/) {
  (void)modes.leave();
  return EXCEPTION_CONTINUE_SEARCH;
}

void restore_on_abort(int /*signal*/) { (void)modes.leave(); }

class WindowsConsole : public Console {
 public:
  WindowsConsole()
      : usual_crash_filter_(::SetUnhandledExceptionFilter(restore_on_crash)),
        usual_abort_handler_(std::signal(SIGABRT, restore_on_abort)) {
    ::SetConsoleCtrlHandler(restore_on_break, TRUE);
  }

  ~WindowsConsole() override {
    (void)modes.leave();
    ::SetConsoleCtrlHandler(restore_on_break, FALSE);
    std::signal(SIGABRT, usual_abort_handler_);
    ::SetUnhandledExceptionFilter(usual_crash_filter_);
  }

  Result<ConsoleSize> size() const override {
    const auto area = window();
    if (!area) return area.error();
    return ConsoleSize{area->Right - area->Left + 1, area->Bottom - area->Top + 1};
  }

  Result<> write(std::string_view bytes) override { return modes.write(bytes); }

  Result<ConsoleInput> read(std::chrono::milliseconds timeout) override {
    const std::uint64_t deadline = ::GetTickCount64() + timeout.count();
    ConsoleInput input;
    // Many records, such as a key's release, stand for no input and must not end the wait.
    while (input.bytes.empty() && !input.screen_lost) {
      const auto left = static_cast<DWORD>(saturating_sub(deadline, ::GetTickCount64()));
      const DWORD waited = ::WaitForSingleObject(keys(), left);
      if (waited == WAIT_TIMEOUT) break;
      if (waited != WAIT_OBJECT_0 || !take_records(input)) {
        return Error{"the terminal has gone away"};
      }
      if (left == 0) break;
    }
    return input;
  }

  Result<> close() override { return modes.leave(); }

 private:
  /// The visible part of the screen buffer in use, which standard output need not lead to.
  static Result<SMALL_RECT> window() {
    const Handle screen =
        own(::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!screen || !::GetConsoleScreenBufferInfo(raw(screen), &info)) return system_error();
    return info.srWindow;
  }

  bool take_records(ConsoleInput& input) {
    // Reading would block should another program on this console have taken them.
    DWORD count = 0;
    if (!::GetNumberOfConsoleInputEvents(keys(), &count)) return false;
    if (count == 0) return true;
    std::array<INPUT_RECORD, 128> records;
    const auto area = window();
    if (!area ||
        !::ReadConsoleInputW(keys(), records.data(), static_cast<DWORD>(records.size()), &count)) {
      return false;
    }
    for (const INPUT_RECORD& record : std::span(records).first(count)) {
      translator_.translate(record, {area->Left, area->Top}, input);
    }
    return true;
  }

  LPTOP_LEVEL_EXCEPTION_FILTER usual_crash_filter_;
  void (*usual_abort_handler_)(int);
  EventTranslator translator_;
};

}  // namespace

Result<std::unique_ptr<Console>> Console::open(bool capture_mouse) {
  const auto usual_input = mode_of(keys());
  if (!usual_input || ::GetFileType(output()) == FILE_TYPE_DISK) {
    return Error{"not a terminal (--once and --json work without one)"};
  }
  std::unique_ptr<Console> console = std::make_unique<WindowsConsole>();
  if (const auto entered = modes.enter(*usual_input, capture_mouse); !entered) {
    return entered.error();
  }
  return console;
}

}  // namespace orvex::platform
