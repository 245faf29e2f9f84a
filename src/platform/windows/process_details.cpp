/*
 * Looks into other processes for their command line, working folder, environment and user. The
 * command line is first asked of the system; the folder and environment are read from the
 * process's memory, by way of its PEB and start-up parameters. Whatever cannot be read ends up
 * empty or as no value, so callers need no separate error path. The parent check works on records
 * alone and opens no process.
 */
#include "platform/windows/process_details.h"

#include <algorithm>
#include <unordered_map>

#include "base/text.h"
#include "platform/path.h"
#include "platform/windows/command_text.h"
#include "platform/windows/win32.h"

// Needs <windows.h> before it.
#include <winternl.h>

namespace orvex::platform {
namespace {

/// A process's start-up parameters, of which the system's header names only a few.
struct Parameters {
  // The gaps put each field at its offset in a 64-bit process: 0x38 + 16 + 0x28 = 0x70 for the
  // command line, and 0x80 + 8 + 0x368 = 0x3F0 for the environment's size.
  char before_folder[0x38];
  UNICODE_STRING working_folder;
  char before_command_line[0x28];
  UNICODE_STRING command_line;
  const wchar_t* environment;
  char before_environment_size[0x368];
  std::size_t environment_size;
};
static_assert(offsetof(Parameters, command_line) ==
              offsetof(RTL_USER_PROCESS_PARAMETERS, CommandLine));
static_assert(offsetof(Parameters, environment_size) == 0x3F0);

/// Reads out of another process's memory. What cannot be read is empty.
class ProcessMemory {
 public:
  explicit ProcessMemory(Pid pid)
      : process_(
            own(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE, pid))) {}

  // Follows two pointers, from the basic information to the PEB and from there to the parameters.
  // They are addresses in the other process, so they may only be passed to `read`, never
  // dereferenced here. If a step fails, all fields are zero, and the texts taken from them are
  // empty.
  Parameters parameters() const {
    PROCESS_BASIC_INFORMATION basic{};
    PEB block{};
    Parameters found{};
    const bool complete =
        process_ &&
        NT_SUCCESS(::NtQueryInformationProcess(raw(process_), ProcessBasicInformation, &basic,
                                               sizeof basic, nullptr)) &&
        read(basic.PebBaseAddress, &block, sizeof block) &&
        read(block.ProcessParameters, &found, sizeof found);
    return complete ? found : Parameters{};
  }

  // The size is in bytes, as `UNICODE_STRING` also counts. It comes from the other process, so it
  // is capped at 16 MiB before memory is set aside. A longer text is cut there, and an odd last
  // byte is dropped.
  std::wstring text(const wchar_t* address, std::size_t bytes) const {
    constexpr std::size_t max_bytes = 16 << 20;
    std::wstring found(std::min(bytes, max_bytes) / sizeof(wchar_t), L'\0');
    return read(address, found.data(), found.size() * sizeof(wchar_t)) ? found : L"";
  }
  std::wstring text(const UNICODE_STRING& place) const { return text(place.Buffer, place.Length); }

  bool is_32_bit() const {
    BOOL emulated = FALSE;
    return process_ && ::IsWow64Process(raw(process_), &emulated) && emulated;
  }

 private:
  bool read(const void* address, void* into, std::size_t bytes) const {
    return process_ && ::ReadProcessMemory(raw(process_), address, into, bytes, nullptr);
  }

  Handle process_;
};

/// Needs no right to the process's memory, which security software resents; but Wine lacks it.
std::optional<std::wstring> ask_for_command_line(const Handle& process) {
  const auto question = static_cast<PROCESSINFOCLASS>(60);  // ProcessCommandLineInformation
  // The first call only asks for the size. Where the question is not known, the size stays 0 and
  // the caller falls back to reading memory.
  ULONG size = 0;
  ::NtQueryInformationProcess(raw(process), question, nullptr, 0, &size);
  if (size < sizeof(UNICODE_STRING)) return std::nullopt;
  std::vector<char> answer(size);
  if (!NT_SUCCESS(
          ::NtQueryInformationProcess(raw(process), question, answer.data(), size, &size))) {
    return std::nullopt;
  }
  const auto* line = reinterpret_cast<const UNICODE_STRING*>(answer.data());
  // The header's pointer leads into `answer` itself, so the text must be copied before that goes
  // away.
  return std::wstring(line->Buffer, line->Buffer + line->Length / sizeof(wchar_t));
}

/// The bytes of the user's security identifier; empty when it may not be asked for.
std::string user_of(HANDLE process) {
  HANDLE opened = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &opened)) return {};
  const Handle token = own(opened);
  // The system puts the identifier behind the `TOKEN_USER` that points to it, so both need room in
  // one block.
  struct {
    TOKEN_USER user;
    char identifier[SECURITY_MAX_SID_SIZE];
  } answer{};
  DWORD size = 0;
  if (!::GetTokenInformation(opened, TokenUser, &answer, sizeof answer, &size)) return {};
  return {static_cast<const char*>(answer.user.User.Sid), ::GetLengthSid(answer.user.User.Sid)};
}

}  // namespace

std::string process_command(Pid pid) {
  const Handle process = own(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) return {};
  // An empty line still counts as an answer; only a missing one leads to opening the process again
  // with the right to read its memory.
  if (const auto line = ask_for_command_line(process)) return command_text(*line);
  const ProcessMemory memory(pid);
  return command_text(memory.text(memory.parameters().command_line));
}

void forget_false_parents(std::vector<ProcessRecord>& records) {
  // All start times are gathered first, because a parent may stand after its child in the list.
  std::unordered_map<Pid, std::uint64_t> started_at_ms(records.size());
  for (const ProcessRecord& record : records) started_at_ms[record.pid] = record.started_at_ms;
  for (ProcessRecord& record : records) {
    const auto parent = started_at_ms.find(record.ppid);
    // A parent that started at 5000 cannot have a child from 4000, so its pid was reused. Equal
    // times are kept, as both may start within one millisecond.
    if (parent == started_at_ms.end() || parent->second > record.started_at_ms) record.ppid = 0;
  }
}

std::optional<Path> process_working_folder(Pid pid) {
  const ProcessMemory memory(pid);
  // A 32-bit process keeps its true folder elsewhere.
  if (memory.is_32_bit()) return std::nullopt;
  Path folder = narrow(memory.text(memory.parameters().working_folder));
  if (folder.empty()) return std::nullopt;
  // "C:\work\" loses its last separator, but "C:\" is all root and keeps it, since "C:" would mean
  // the current folder on that drive.
  if (folder.size() > root_size(folder) && folder.ends_with('\\')) folder.pop_back();
  return folder;
}

std::optional<std::string> process_env_var(Pid pid, std::string_view name) {
  const ProcessMemory memory(pid);
  const Parameters parameters = memory.parameters();
  const std::string block =
      narrow(memory.text(parameters.environment, parameters.environment_size));
  // With the "=" included, PATH does not match the entry of PATHEXT.
  const std::string prefix = std::string(name) + '=';
  for (const std::string_view entry : split(block, '\0')) {
    // An empty entry marks the end of the block; what lies behind it is not part of the
    // environment.
    if (entry.empty()) break;
    if (equals_ignore_ascii_case(entry.substr(0, prefix.size()), prefix)) {
      return std::string(entry.substr(prefix.size()));
    }
  }
  return std::nullopt;
}

std::vector<std::string> process_arguments(Pid /*pid*/) { return {}; }

bool runs_as_another_user(Pid pid) {
  const Handle process = own(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  // Being refused counts as another user's process, while a pid that no longer exists does not.
  if (!process) return ::GetLastError() == ERROR_ACCESS_DENIED;
  // A token that cannot be read gives an empty identifier, which differs from this program's own
  // and so counts as another user.
  return user_of(raw(process)) != user_of(::GetCurrentProcess());
}

std::vector<Path> process_open_files(Pid /*pid*/) { return {}; }

}  // namespace orvex::platform
