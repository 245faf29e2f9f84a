// Plays an agent, or any other program, under whatever name it is copied to. It obeys, in order,
//
//   echo ...        print each further argument in <>, and end
//   cat             copy standard input to standard output and standard error
//   env=NAME        print that variable
//   folder          print the working folder
//   signal=HANDLE   signal that event, should it have been inherited
//   spawn           start a copy of itself that waits and shares its streams; print the copy's pid
//   exit=CODE       end with that code
//
// and ignores other arguments. Then it prints its pid and waits to be ended.
#include <windows.h>

#include <array>
#include <string>
#include <string_view>

namespace {

void put(DWORD stream, std::string_view bytes) {
  DWORD count = 0;
  WriteFile(GetStdHandle(stream), bytes.data(), static_cast<DWORD>(bytes.size()), &count, nullptr);
}

void print(std::wstring_view text) {
  std::string bytes(text.size() * 3, '\0');
  bytes.resize(WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                   bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr));
  put(STD_OUTPUT_HANDLE, bytes);
}

void cat() {
  std::array<char, 4096> buffer;
  DWORD count = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.data(), 4096, &count, nullptr) &&
         count > 0) {
    put(STD_OUTPUT_HANDLE, {buffer.data(), count});
    put(STD_ERROR_HANDLE, {buffer.data(), count});
  }
}

DWORD spawn(const wchar_t* program) {
  std::wstring line = L"copy";
  STARTUPINFOW startup{.cb = sizeof startup};
  PROCESS_INFORMATION started{};
  CreateProcessW(program, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                 &started);
  return started.dwProcessId;
}

void obey(const std::wstring& order, const std::wstring& value) {
  std::array<wchar_t, 4096> text{};
  if (order == L"cat") cat();
  if (order == L"env")
    print({text.data(), GetEnvironmentVariableW(value.c_str(), text.data(), 4096)});
  if (order == L"folder") print({text.data(), GetCurrentDirectoryW(4096, text.data())});
  if (order == L"signal") SetEvent(reinterpret_cast<HANDLE>(std::stoull(value)));
  if (order == L"spawn" && GetModuleFileNameW(nullptr, text.data(), 4096) > 0) {
    print(std::to_wstring(spawn(text.data())) + L'\n');
  }
  if (order == L"exit") ExitProcess(std::stoul(value, nullptr, 0));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (argument == L"echo") {
      while (++i < argc) print(L'<' + std::wstring(argv[i]) + L'>');
      return 0;
    }
    const auto equals = argument.find(L'=');
    obey(argument.substr(0, equals), argument.substr(equals + 1));
  }
  if (std::wstring_view(argv[0]) != L"copy") print(std::to_wstring(GetCurrentProcessId()) + L'\n');
  Sleep(600'000);  // Should its test die, it does not stay for ever.
  return 0;
}
