#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/types.h"

// Bringing the terminal that hosts a process to the front.
namespace orvex {

struct JumpOutcome {
  enum class Kind : std::uint8_t { NotApplicable, Jumped, Failed };

  Kind kind = Kind::NotApplicable;
  /// Why it failed.
  std::string message;

  static JumpOutcome failed(std::string why) { return {Kind::Failed, std::move(why)}; }
};

class JumpBackend {
 public:
  virtual ~JumpBackend() = default;

  virtual std::string_view name() const = 0;
  /// Blocks until the terminal's own tool has answered.
  virtual JumpOutcome jump(Pid pid) const = 0;
};

struct JumpResult {
  enum class Kind : std::uint8_t { Jumped, Failed, NoTerminal };

  Kind kind = Kind::NoTerminal;
  /// The backend's name and why it failed.
  std::string text;
};

/// The first backend that hosts the process decides.
JumpResult jump_with_backends(std::span<const JumpBackend* const> backends, Pid pid);
JumpResult jump_to_session(Pid pid);

/// A child's output on one line, or the empty text.
std::string joined_output_lines(std::string_view output);

}  // namespace orvex
