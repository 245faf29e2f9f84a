#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace orvex::platform {

struct ConsoleSize {
  int columns = 0;
  int rows = 0;
};

/// What ended a wait for input; all empty after a time-out.
struct ConsoleInput {
  /// Keys and mouse reports as a VT terminal sends them, possibly cut anywhere.
  std::string bytes;
  /// What was drawn can no longer be trusted: the terminal was resized, or the program resumed.
  bool screen_lost = false;
};

/// The terminal in raw mode on its alternate screen, with the cursor hidden. The modes are undone
/// in reverse on every way out, signals and crashes included. One may exist at a time.
class Console {
 public:
  /// Fails, leaving the terminal as it was, when there is none or it cannot be set up.
  static Result<std::unique_ptr<Console>> open(bool capture_mouse);
  virtual ~Console() = default;

  virtual Result<ConsoleSize> size() const = 0;
  /// Writes UTF-8 text and VT sequences in one piece.
  virtual Result<> write(std::string_view bytes) = 0;
  /// Waits for input. Fails when the terminal has gone away.
  virtual Result<ConsoleInput> read(std::chrono::milliseconds timeout) = 0;
  /// Restores the terminal as the destructor would, and reports the first step that failed.
  virtual Result<> close() = 0;
};

}  // namespace orvex::platform
