#pragma once

#include <optional>
#include <string>
#include <string_view>

// Short clean texts, and the keys of running commands, from the contents of rollout records.
namespace orvex {

/// A message on one line, without its code fences.
std::string codex_message_preview(std::string_view message);
std::string codex_first_prompt(std::string_view message);

/// The most telling of a function call's JSON arguments; empty when there is none.
std::string summarize_tool_arguments(std::string_view arguments);
/// The first line of a custom tool's free-text input that is not a comment.
std::string summarize_tool_input(std::string_view input);

/// The running command that the arguments of a "write_stdin" call address.
std::optional<std::string> write_stdin_session_id(std::string_view arguments);
/// The id under which a command runs on after its "exec_command" call has returned.
std::optional<std::string> exec_session_id_from_output(std::string_view output);
bool output_reports_process_exit(std::string_view output);

}  // namespace orvex
