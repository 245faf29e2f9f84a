#include "platform/processes.h"

#include <algorithm>
#include <map>

#include "platform/windows/process_details.h"
#include "platform/windows/win32.h"

// Needs <windows.h> before it.
#include <winternl.h>

namespace orvex::platform {
namespace {

/// One call gives every process's figures, also of those that may not be opened.
bool query_processes(std::vector<char>& buffer) {
  while (true) {
    ULONG needed = 0;
    const NTSTATUS status = ::NtQuerySystemInformation(SystemProcessInformation, buffer.data(),
                                                       static_cast<ULONG>(buffer.size()), &needed);
    if (NT_SUCCESS(status)) return true;
    if (needed <= buffer.size()) return false;
    // More processes may start before the next try.
    buffer.resize(needed + needed / 8);
  }
}

Pid pid_of(HANDLE id) { return static_cast<Pid>(reinterpret_cast<std::uintptr_t>(id)); }

/// With the process's name as its command.
ProcessRecord record_of(const SYSTEM_PROCESS_INFORMATION& process) {
  const UNICODE_STRING& name = process.ImageName;
  const std::uint64_t cpu_ticks = process.UserTime.QuadPart + process.KernelTime.QuadPart;
  return {.pid = pid_of(process.UniqueProcessId),
          .ppid = pid_of(process.InheritedFromUniqueProcessId),
          .command = narrow({name.Buffer, name.Length / sizeof(wchar_t)}),
          .mem_kb = process.VirtualMemoryCounters.WorkingSetSize >> 10,
          .cpu_time_ms = cpu_ticks / 10'000,
          .started_at_ms = unix_ns(process.CreateTime.QuadPart) / 1'000'000};
}

std::vector<ProcessRecord> running_processes(std::vector<char>& buffer) {
  std::vector<ProcessRecord> records;
  if (!query_processes(buffer)) return records;
  for (const char* next = buffer.data(); next != nullptr;) {
    const auto& process = *reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(next);
    // An ended process is listed, without threads, for as long as anyone holds a handle to it.
    // Pid 0 stands for the idle processors.
    if (process.NumberOfThreads > 0 && process.UniqueProcessId != nullptr) {
      records.push_back(record_of(process));
    }
    next = process.NextEntryOffset == 0 ? nullptr : next + process.NextEntryOffset;
  }
  return records;
}

/// Whether the process behind the handle is the one that was seen. While the handle is open, its
/// pid cannot pass to another process, so the pid also names it.
bool is_the_one(HANDLE process, const ProcessIdentity& seen,
                const std::function<bool(std::string_view command)>& is_expected) {
  FILETIME created{}, ended{}, kernel{}, user{};
  DWORD code = 0;
  if (!::GetProcessTimes(process, &created, &ended, &kernel, &user) ||
      !::GetExitCodeProcess(process, &code) || code != STILL_ACTIVE) {
    return false;
  }
  return unix_ns(ticks_of(created)) / 1'000'000 == seen.started_at_ms &&
         is_expected(process_command(seen.pid));
}

}  // namespace

struct ProcessReader::State {
  /// A Windows process keeps the command line and the user that it started with.
  struct Known {
    std::string command;
    std::optional<bool> another_users;
  };

  std::vector<char> buffer;
  /// By pid and start time.
  std::map<std::pair<Pid, std::uint64_t>, Known> known;
};

ProcessReader::ProcessReader() : state_(std::make_unique<State>()) {}
ProcessReader::~ProcessReader() = default;

std::vector<ProcessRecord> ProcessReader::read() {
  std::vector<ProcessRecord> records = running_processes(state_->buffer);
  auto before = std::exchange(state_->known, {});
  for (ProcessRecord& record : records) {
    const auto known = before.try_emplace({record.pid, record.started_at_ms}).first;
    std::string& command = known->second.command;
    // One that is still starting cannot be read yet, so a failure is not final.
    if (command.empty()) command = process_command(record.pid);
    if (!command.empty()) record.command = command;
    state_->known.insert(before.extract(known));
  }
  std::erase_if(records, [](const ProcessRecord& record) { return record.command.empty(); });
  forget_false_parents(records);
  return records;
}

bool ProcessReader::is_another_users(Pid pid) {
  // Each pid has one entry, of the process that holds it now.
  const auto known = state_->known.lower_bound({pid, 0});
  if (known == state_->known.end() || known->first.first != pid) return runs_as_another_user(pid);
  std::optional<bool>& answer = known->second.another_users;
  if (!answer) answer = runs_as_another_user(pid);
  return *answer;
}

Pid own_pid() { return ::GetCurrentProcessId(); }

// Windows cannot ask a single console program to end, so both endings force it.
Result<bool> end_process_if(const ProcessIdentity& process, Ending /*ending*/,
                            const std::function<bool(std::string_view command)>& is_expected) {
  constexpr DWORD looking = PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;
  const Handle ending = own(::OpenProcess(looking | PROCESS_TERMINATE, FALSE, process.pid));
  const DWORD refusal = ::GetLastError();
  // One that may not be ended may still be looked at, to say whether it was the one.
  const Handle looked = ending ? Handle() : own(::OpenProcess(looking, FALSE, process.pid));
  const Handle& held = ending ? ending : looked;
  if (!held || !is_the_one(raw(held), process, is_expected)) return false;
  if (!ending) return system_error(refusal);
  if (!::TerminateProcess(raw(ending), 1)) return system_error();
  // Ending takes a moment, and the refresh that follows should no longer find the process.
  constexpr DWORD patience_ms = 500;
  ::WaitForSingleObject(raw(ending), patience_ms);
  return true;
}

}  // namespace orvex::platform
