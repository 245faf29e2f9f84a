/*
 * Moves bytes between this program and a child through a named pipe with overlapped transfers.
 * Opening creates both ends, starts the first transfer and returns the child's end. The owner then
 * waits for the event and calls `advance`, which books the result and starts another transfer,
 * until the input runs out or a transfer fails and the pipe closes.
 */
#include "platform/windows/pipe.h"

#include <fmt/core.h>

#include <algorithm>
#include <random>

namespace orvex::platform {

Result<Handle> Pipe::open_to_child(std::string_view input) {
  to_child_ = true;
  input_ = input;
  return open();
}

Result<Handle> Pipe::open_from_child() { return open(); }

Result<Handle> Pipe::open() {
  // Only a pipe with a name can be waited for. It admits one client, which is opened here.
  const std::wstring name = widen(
      fmt::format(R"(\\.\pipe\orvex-{}-{:08x})", ::GetCurrentProcessId(), std::random_device()()));
  constexpr DWORD capacity = 65536;
  const DWORD direction = to_child_ ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND;
  event_ = own(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
  if (!event_) return system_error();
  // The first-instance flag makes this fail if the name is already taken, rather than join
  // another's pipe.
  pipe_ = own(::CreateNamedPipeW(name.c_str(),
                                 direction | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                                 PIPE_REJECT_REMOTE_CLIENTS, 1, capacity, capacity, 0, nullptr));
  if (!pipe_) return system_error();

  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  const DWORD access =
      to_child_ ? GENERIC_READ | FILE_WRITE_ATTRIBUTES : GENERIC_WRITE | FILE_READ_ATTRIBUTES;
  Handle theirs =
      own(::CreateFileW(name.c_str(), access, 0, &inheritable, OPEN_EXISTING, 0, nullptr));
  if (!theirs) return system_error();
  // The client must be connected by now, or the first read or write would fail.
  start_transfer();
  return theirs;
}

void Pipe::start_transfer() {
  // Closing this end is what tells the child that its input is over.
  if (to_child_ && input_.empty()) return close();
  transfer_ = {.hEvent = event()};
  const auto size = static_cast<DWORD>(buffer_.size());
  const auto rest = static_cast<DWORD>(std::min(input_.size(), buffer_.size()));
  const bool done = to_child_ ? ::WriteFile(raw(pipe_), input_.data(), rest, nullptr, &transfer_)
                              : ::ReadFile(raw(pipe_), buffer_.data(), size, nullptr, &transfer_);
  // A transfer that finishes at once signals the event too, so `advance` handles both cases alike.
  under_way_ = done || ::GetLastError() == ERROR_IO_PENDING;
  if (!under_way_) close();
}

void Pipe::advance() {
  DWORD count = 0;
  const bool succeeded = ::GetOverlappedResult(raw(pipe_), &transfer_, &count, TRUE);
  under_way_ = false;
  // A child that has closed its end shows up here as a failed transfer.
  if (!succeeded) return close();
  if (to_child_) {
    input_.remove_prefix(count);
  } else {
    output_.append(buffer_.data(), count);
  }
  start_transfer();
}

void Pipe::close() {
  if (std::exchange(under_way_, false)) {
    // The system writes into this object until the transfer has ended.
    ::CancelIoEx(raw(pipe_), &transfer_);
    DWORD count = 0;
    ::GetOverlappedResult(raw(pipe_), &transfer_, &count, TRUE);
  }
  pipe_ = Handle();
}

}  // namespace orvex::platform
