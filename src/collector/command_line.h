#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/session.h"

// Recognising agents by their command lines.
namespace orvex {

/// Splits at white space outside double quotes. Quotes are dropped; there are no escapes.
std::vector<std::string> split_command_line(std::string_view command);
/// Whether the word names the agent's program or script, or a file in "<agent>/versions".
bool executable_matches(std::string_view word, AgentCli agent);

/// Whether the first word names the agent, or is an interpreter and the second does.
bool command_runs_agent(std::string_view command, AgentCli agent);
bool command_starts_with_agent(std::string_view command, AgentCli agent);
/// What follows the name of an agent on its command line.
struct AgentArguments {
  /// A subcommand, if there is one, comes first.
  std::vector<std::string> positional;
  /// With their values; empty for a switch.
  std::map<std::string, std::string, std::less<>> options;

  /// `words` is the whole command line.
  static AgentArguments parse(const std::vector<std::string>& words, AgentCli agent);

  /// Empty when there are fewer.
  std::string_view word(std::size_t index) const;
  std::optional<std::string> option(std::string_view name, std::string_view other_name = "") const;
};

/// What a Codex process is for.
enum class CodexRole : std::uint8_t { Terminal, AppServer, McpServer };

CodexRole codex_role(const AgentArguments& arguments);

/// Whether the agent's process is a server that other clients, and so many sessions, share: a
/// Codex app-server, or OpenCode's `serve` or `web`.
bool serves_clients(AgentCli agent, const AgentArguments& arguments);

}  // namespace orvex
