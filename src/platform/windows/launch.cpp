#include "platform/windows/launch.h"

#include <algorithm>
#include <map>

#include "base/text.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/path.h"
#include "platform/windows/command_text.h"
#include "platform/windows/win32.h"

namespace orvex::platform {
namespace {

/// Variable names ignore case, and the system wants them in this order.
struct NameOrder {
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return ::CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE) == CSTR_LESS_THAN;
  }
};

std::wstring environment_block(const Command& command, bool is_batch) {
  std::map<std::wstring, std::string, NameOrder> variables;
  for (const std::string& name : env_var_names()) {
    variables[widen(name)] = env_var(name).value_or("");
  }
  for (const std::string& name : command.env_remove) variables.erase(widen(name));
  for (const auto& [name, value] : command.env_set) variables[widen(name)] = value;
  // Else cmd.exe looks in the current folder first for the programs that the file names.
  if (is_batch) variables[L"NoDefaultCurrentDirectoryInExePath"] = "1";

  std::wstring block;
  for (const auto& [name, value] : variables) block += name + L'=' + widen(value) + L'\0';
  return block + L'\0';
}

/// Where the program may lie, still without an extension added.
std::vector<Path> places_for(const std::string& program) {
  if (program.find_first_of("\\/:") != std::string::npos) return {program};
  std::vector<Path> places;
  const std::string search_path = env_var("PATH").value_or("");
  for (const std::string_view entry : split(search_path, ';')) {
    const std::string_view folder = trim_bytes(entry, "\"");
    // Shorter roots, "\" and "C:", still depend on the current folder.
    if (root_size(folder) > 2) places.push_back(join_path(folder, program));
  }
  return places;
}

std::optional<Launch> launch_of(const Path& path, const Command& command) {
  if (const auto info = file_info(path); !info || info->kind != FileKind::Regular) return {};
  const std::wstring file = native_path(path);
  if (ascii_lower(path).ends_with(".exe")) {
    return Launch{file, widen(build_command_line(narrow(file), command.arguments)),
                  environment_block(command, false)};
  }
  const auto line = batch_command_line(narrow(file), command.arguments);
  if (!line) return {};
  return Launch{filled_text(::GetSystemDirectoryW) + L"\\cmd.exe", widen(*line),
                environment_block(command, true)};
}

}  // namespace

Result<Launch> prepare_launch(const Command& command) {
  // The system would end the line there and drop the arguments after it.
  const auto has_nul = [](const std::string& text) { return text.find('\0') != std::string::npos; };
  if (std::ranges::any_of(command.arguments, has_nul)) return system_error(ERROR_BAD_ARGUMENTS);

  for (const Path& place : places_for(command.program)) {
    for (const char* extension : {".exe", ".cmd", ".bat"}) {
      const Path path = ascii_lower(place).ends_with(extension) ? place : place + extension;
      if (auto launch = launch_of(path, command)) return std::move(*launch);
    }
  }
  return system_error(ERROR_FILE_NOT_FOUND);
}

}  // namespace orvex::platform
