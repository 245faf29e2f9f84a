#include "platform/child.h"

#include <algorithm>
#include <array>

#include "platform/child_start.h"
#include "platform/windows/command_text.h"
#include "platform/windows/launch.h"
#include "platform/windows/pipe.h"
#include "platform/windows/win32.h"

namespace orvex::platform {
namespace {

using Clock = std::chrono::steady_clock;

// One each for standard input, output and error.
using Pipes = std::array<Pipe, 3>;
using StreamEnds = std::array<Handle, 3>;

Result<StreamEnds> open_pipes(Pipes& pipes, std::string_view input) {
  StreamEnds ends;
  for (std::size_t stream = 0; stream < pipes.size(); ++stream) {
    auto end = stream == 0 ? pipes[stream].open_to_child(input) : pipes[stream].open_from_child();
    if (!end) return end.error();
    ends[stream] = std::move(*end);
  }
  return ends;
}

/// An inheritable copy of one of this program's standard streams, if it has that stream.
Handle share_stream(DWORD stream) {
  HANDLE copy = nullptr;
  const HANDLE self = ::GetCurrentProcess();
  const HANDLE original = ::GetStdHandle(stream);
  if (original != INVALID_HANDLE_VALUE) {
    ::DuplicateHandle(self, original, self, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS);
  }
  return own(copy);
}

Result<StreamEnds> open_streams(const Command& command, Pipes& pipes) {
  if (command.streams == Streams::Captured) return open_pipes(pipes, command.input);
  return StreamEnds{share_stream(STD_INPUT_HANDLE), share_stream(STD_OUTPUT_HANDLE),
                    share_stream(STD_ERROR_HANDLE)};
}

/// Gives the child these streams and no other handle. Without the list it would also inherit the
/// pipes that other threads have just opened for their children, and keep them from closing.
class StartupInfo {
 public:
  explicit StartupInfo(const StreamEnds& streams) {
    for (const Handle& stream : streams) {
      if (stream) handles_.push_back(raw(stream));
    }
    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    list_.resize(size);
    info_ = {.StartupInfo = {.cb = sizeof info_,
                             .dwFlags = STARTF_USESTDHANDLES,
                             .hStdInput = raw(streams[0]),
                             .hStdOutput = raw(streams[1]),
                             .hStdError = raw(streams[2])},
             .lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_.data())};
    ::InitializeProcThreadAttributeList(info_.lpAttributeList, 1, 0, &size);
    inherits_ = !handles_.empty() &&
                ::UpdateProcThreadAttribute(info_.lpAttributeList, 0,
                                            PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                            handles_.size() * sizeof(HANDLE), nullptr, nullptr);
  }
  StartupInfo(const StartupInfo&) = delete;
  StartupInfo& operator=(const StartupInfo&) = delete;
  ~StartupInfo() { ::DeleteProcThreadAttributeList(info_.lpAttributeList); }

  bool inherits() const { return inherits_; }
  STARTUPINFOW* get() { return &info_.StartupInfo; }

 private:
  std::vector<HANDLE> handles_;
  std::vector<char> list_;
  STARTUPINFOEXW info_{};
  bool inherits_ = false;
};

struct Child {
  Handle process;
  /// Holds the child and its helpers, so that they can be ended together.
  Handle job;
};

/// This program's end closes the job, however that comes about.
void end_on_close(const Handle& job, bool wanted) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = wanted ? JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE : 0;
  ::SetInformationJobObject(raw(job), JobObjectExtendedLimitInformation, &limits, sizeof limits);
}

Result<Child> spawn(const Command& command, Pipes& pipes) {
  auto launch = prepare_launch(command);
  if (!launch) return launch.error();
  const auto streams = open_streams(command, pipes);
  if (!streams) return streams.error();

  StartupInfo startup(*streams);
  // With a hidden console of its own the child cannot reach ours.
  const DWORD flags = EXTENDED_STARTUPINFO_PRESENT | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED |
                      (command.streams == Streams::Captured ? CREATE_NO_WINDOW : 0);
  const std::wstring folder = native_path(command.working_folder.value_or(""));
  const ChildStart start;
  if (const auto permitted = ChildStart::permitted(); !permitted) return permitted.error();
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(launch->application.c_str(), launch->command_line.data(), nullptr, nullptr,
                        startup.inherits(), flags, launch->environment.data(),
                        command.working_folder ? folder.c_str() : nullptr, startup.get(),
                        &started)) {
    return system_error();
  }
  const Handle thread = own(started.hThread);
  Child child{own(started.hProcess), own(::CreateJobObjectW(nullptr, nullptr))};
  end_on_close(child.job, true);
  if (child.job) ::AssignProcessToJobObject(raw(child.job), raw(child.process));
  ::ResumeThread(raw(thread));
  return child;
}

DWORD time_left(const Command& command, Clock::time_point start) {
  if (command.streams != Streams::Captured) return INFINITE;
  const auto left = ceil<std::chrono::milliseconds>(start + command.timeout - Clock::now());
  return static_cast<DWORD>(std::clamp<std::int64_t>(left.count(), 0, INFINITE - 1));
}

/// Serves the pipes until the child has ended. An error when its time was up first, or its output
/// passed the limit.
Result<> exchange(const Child& child, const Command& command, Pipes& pipes) {
  const Clock::time_point start = Clock::now();
  while (const DWORD left = time_left(command, start)) {
    if (pipes[1].output_size() + pipes[2].output_size() > command.output_limit) {
      return overflow_error();
    }
    std::vector<Pipe*> open;
    std::vector<HANDLE> waits;
    for (Pipe& pipe : pipes) {
      if (!pipe.is_open()) continue;
      open.push_back(&pipe);
      waits.push_back(pipe.event());
    }
    // The pipes alone do not tell the child's end: a daemon that it leaves behind keeps them open.
    // The first signalled handle is reported, so the end is seen only once they are empty.
    waits.push_back(raw(child.process));
    const DWORD ready =
        ::WaitForMultipleObjects(static_cast<DWORD>(waits.size()), waits.data(), FALSE, left);
    if (ready == open.size()) return {};
    if (ready > open.size()) break;
    open[ready]->advance();
  }
  return time_out_error();
}

}  // namespace

Result<ChildResult> run_child(const Command& command) {
  Pipes pipes;
  const auto child = spawn(command, pipes);
  if (!child) return child.error();

  if (const auto served = exchange(*child, command, pipes); !served) {
    // Closing the job ends its helpers.
    ::TerminateProcess(raw(child->process), 1);
    return served.error();
  }
  end_on_close(child->job, false);
  DWORD code = 0;
  if (!::GetExitCodeProcess(raw(child->process), &code)) return system_error();
  return ChildResult{.success = code == 0,
                     .status_text = exit_status_text(code),
                     .out = pipes[1].take_output(),
                     .err = pipes[2].take_output()};
}

}  // namespace orvex::platform
