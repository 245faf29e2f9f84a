#include "platform/environment.h"

#include "platform/windows/command_text.h"
#include "platform/windows/win32.h"

// Needs <windows.h> before it.
#include <shlobj.h>

namespace orvex::platform {
namespace {

std::optional<Path> known_folder(const KNOWNFOLDERID& id) {
  wchar_t* text = nullptr;
  std::optional<Path> folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, 0, nullptr, &text))) folder = narrow(text);
  ::CoTaskMemFree(text);
  return folder;
}

}  // namespace

std::vector<std::string> start_program(int /*argc*/, char** /*argv*/) {
  // A session's folder on a drive without a disk must not raise a dialog.
  ::SetErrorMode(SEM_FAILCRITICALERRORS);
  // The arguments of `main` are in a legacy code page, which cannot hold every name.
  return parse_command_line(::GetCommandLineW());
}

std::optional<std::string> env_var(const std::string& name) {
  const std::wstring wide = widen(name);
  // Asked for its size, even an empty value needs room for its NUL.
  if (::GetEnvironmentVariableW(wide.c_str(), nullptr, 0) == 0) return std::nullopt;
  return narrow(filled_text([&](wchar_t* buffer, DWORD size) {
    return ::GetEnvironmentVariableW(wide.c_str(), buffer, size);
  }));
}

std::vector<std::string> env_var_names() {
  std::vector<std::string> names;
  wchar_t* block = ::GetEnvironmentStringsW();
  if (block == nullptr) return names;
  for (std::wstring_view entry = block; !entry.empty(); entry = entry.data() + entry.size() + 1) {
    // Entries such as "=C:" are the shell's notes of its folders.
    if (entry.front() != L'=') names.push_back(narrow(entry.substr(0, entry.find(L'='))));
  }
  ::FreeEnvironmentStringsW(block);
  return names;
}

UserFolders user_folders() {
  const auto profile = known_folder(FOLDERID_Profile);
  return {.profile = profile,
          .config = known_folder(FOLDERID_RoamingAppData),
          .cache = known_folder(FOLDERID_LocalAppData),
          .data = xdg_folder("XDG_DATA_HOME", profile, ".local/share")};
}

Now read_clock() {
  FILETIME utc{};
  ::GetSystemTimePreciseAsFileTime(&utc);
  FILETIME local = utc;
  ::FileTimeToLocalFileTime(&utc, &local);
  const auto offset_ticks = static_cast<std::int64_t>(ticks_of(local) - ticks_of(utc));
  return {.unix_ms = unix_ns(ticks_of(utc)) / 1'000'000,
          .steady_ms = ::GetTickCount64(),
          .utc_offset_secs = static_cast<std::int32_t>(offset_ticks / 10'000'000)};
}

Result<> write_stdout(std::string_view text) {
  return write_text(::GetStdHandle(STD_OUTPUT_HANDLE), text);
}

void write_stderr(std::string_view text) {
  (void)write_text(::GetStdHandle(STD_ERROR_HANDLE), text);
}

}  // namespace orvex::platform
