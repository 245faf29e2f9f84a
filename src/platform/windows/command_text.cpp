#include "platform/windows/command_text.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/text.h"
#include "platform/windows/win32.h"

// Needs <windows.h> before it.
#include <shellapi.h>

namespace orvex::platform {
namespace {

std::string quote_argument(std::string_view argument) {
  // Programs built on a Unix layer also expand wildcards and apostrophes outside quotes.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\r\"'*?[{") == std::string_view::npos) {
    return std::string(argument);
  }
  // Backslashes are special only before a quote, the closing one included.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '"') quoted.append(backslashes + 1, '\\');
    backslashes = c == '\\' ? backslashes + 1 : 0;
    quoted += c;
  }
  return quoted.append(backslashes, '\\') + '"';
}

bool is_plain_word(std::string_view argument) {
  return std::ranges::all_of(ascii_lower(argument), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
  });
}

}  // namespace

std::vector<std::string> parse_command_line(const std::wstring& line) {
  // Of an empty line the system would make this program's own path.
  if (line.empty()) return {};
  int count = 0;
  wchar_t** words = ::CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::string> arguments(words == nullptr ? 0 : count);
  std::transform(words, words + arguments.size(), arguments.begin(), narrow);
  ::LocalFree(words);
  return arguments;
}

std::string build_command_line(std::string_view program, std::span<const std::string> arguments) {
  std::string line = fmt::format("\"{}\"", program);
  for (const std::string& argument : arguments) line += ' ' + quote_argument(argument);
  return line;
}

std::optional<std::string> batch_command_line(std::string_view script,
                                              std::span<const std::string> arguments) {
  if (script.find_first_of("%\"\r\n") != std::string_view::npos ||
      !std::ranges::all_of(arguments, is_plain_word)) {
    return std::nullopt;
  }
  // No start-up commands from the registry, no "!name!", and only the outer quotes are removed.
  return fmt::format("cmd.exe /d /e:on /v:off /s /c \"{}\"", build_command_line(script, arguments));
}

std::string command_text(const std::wstring& line) {
  std::string text;
  for (const std::string& argument : parse_command_line(line)) {
    if (!text.empty()) text += ' ';
    text += up_to_white_space(argument) == argument ? argument : '"' + argument + '"';
  }
  return std::string(trim(text));
}

std::string exit_status_text(std::uint32_t code) {
  // Codes with the top bit set are crashes, which are known by their hexadecimal form.
  return code >> 31 != 0 ? fmt::format("exit code: {:#x}", code)
                         : fmt::format("exit code: {}", code);
}

}  // namespace orvex::platform
