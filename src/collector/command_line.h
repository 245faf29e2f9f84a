#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/session.h"

// Recognising agents by their command lines.
namespace orvex {

/// Splits at white space outside double quotes. Quotes are dropped; there are no escapes.
std::vector<std::string> split_command_line(std::string_view command);
bool has_word(std::string_view command, std::string_view word);

/// Whether the word names the agent's program or script, or a file in "<agent>/versions".
bool executable_matches(std::string_view word, AgentCli agent);

/// Whether the first word names the agent, or is an interpreter and the second does.
bool command_runs_agent(std::string_view command, AgentCli agent);
bool command_starts_with_agent(std::string_view command, AgentCli agent);
/// What a Codex process is for.
enum class CodexRole : std::uint8_t { Terminal, AppServer, McpServer };

/// For a command line that runs Codex.
CodexRole codex_role(std::string_view command);

}  // namespace orvex
