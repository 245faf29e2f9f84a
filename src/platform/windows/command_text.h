#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Windows hands a program one line of text, which the program itself cuts into arguments.
namespace orvex::platform {

/// The arguments of a command line, the program first.
std::vector<std::string> parse_command_line(const std::wstring& line);

/// The line from which a program reads exactly these arguments.
std::string build_command_line(std::string_view program, std::span<const std::string> arguments);

/// The line with which cmd.exe runs a batch file. No quoting is safe from its parser, so there is
/// none unless every argument is a plain word and the path holds nothing that it would expand.
std::optional<std::string> batch_command_line(std::string_view script,
                                              std::span<const std::string> arguments);

/// A process's command line for the table: its arguments joined by one blank, with quotes only
/// around those that hold white space, so that it reads the same whoever did the quoting.
std::string command_text(const std::wstring& line);

std::string exit_status_text(std::uint32_t code);

}  // namespace orvex::platform
