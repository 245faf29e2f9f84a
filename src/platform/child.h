#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"
#include "base/types.h"

namespace orvex::platform {

enum class Streams : std::uint8_t {
  /// The child reads `Command::input`, its output is collected, and it cannot reach the terminal.
  Captured,
  /// The child shares this program's standard streams.
  Inherited,
};

/// A program and its arguments. No shell ever sees them.
struct Command {
  /// A path, or a name to be found on the search path.
  std::string program;
  std::vector<std::string> arguments;
  /// The child gets this program's environment, without `env_remove` and then with `env_set`.
  std::vector<std::string> env_remove;
  std::vector<std::pair<std::string, std::string>> env_set;
  std::optional<Path> working_folder;
  std::string input;
  /// For captured children: when it has passed, the child is ended. The screen may be waiting.
  std::chrono::milliseconds timeout = std::chrono::seconds(5);
  /// For captured children: the bytes that its output and errors together may take. Far above any
  /// real answer, it keeps a child that floods them from filling this program's memory.
  std::size_t output_limit = std::size_t{16} << 20;
  Streams streams = Streams::Captured;
};

struct ChildResult {
  bool success = false;
  /// The system's words for how the child ended, such as "exit status: 1".
  std::string status_text;
  /// Raw bytes, not necessarily UTF-8.
  std::string out;
  std::string err;
};

/// Runs the command to its end and reaps it. An error means that it could not be started, that its
/// time was up, or that it printed more than its limit; in the last two it has been ended. It is
/// ended with this program, however that ends. Any thread may call this.
Result<ChildResult> run_child(const Command& command);

/// Ends this program at once, whatever its other threads are doing.
[[noreturn]] void end_program(int code);

}  // namespace orvex::platform
