#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/windows/win32.h"

namespace orvex::platform {

/// This program's end of a pipe to or from a child. It never blocks: one transfer is kept under
/// way, and `event` is signalled when that has ended.
class Pipe {
 public:
  Pipe() = default;
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  ~Pipe() { close(); }

  /// These give the child's end, which can be inherited. `input` must outlive the pipe.
  Result<Handle> open_to_child(std::string_view input);
  Result<Handle> open_from_child();

  /// False once all is written, or the child has closed its end.
  bool is_open() const { return static_cast<bool>(pipe_); }
  HANDLE event() const { return raw(event_); }
  /// Takes in the transfer that has ended and starts the next.
  void advance();
  std::size_t output_size() const { return output_.size(); }
  std::string take_output() { return std::move(output_); }

 private:
  Result<Handle> open();
  void start_transfer();
  void close();

  bool to_child_ = false;
  bool under_way_ = false;
  Handle pipe_;
  Handle event_;
  OVERLAPPED transfer_{};
  std::string_view input_;
  std::string output_;
  std::array<char, 16384> buffer_;
};

}  // namespace orvex::platform
