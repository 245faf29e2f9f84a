/*
 * Recognises agents from the text of their command lines and reads their arguments, without
 * looking at any process or file. A line is cut into words, and the first word, or an interpreter
 * and the word after it, decides whether it runs an agent. AgentArguments::parse then sorts the
 * remaining words into positional ones and options, and the first positional word tells what role
 * the process has.
 */
#include "collector/command_line.h"

#include <algorithm>
#include <array>

#include "base/text.h"
#include "base/utf8.h"
#include "platform/path.h"

namespace orvex {
namespace {

/// Takes the next word off `rest`; empty when none is left.
std::string next_word(std::string_view& rest) {
  std::string word;
  bool quoted = false;
  while (!rest.empty()) {
    const DecodedChar next = decode_char(rest);
    const std::string_view bytes = rest.substr(0, next.size);
    rest.remove_prefix(next.size);
    if (next.code == '"') {
      // A quote may open inside a word, so --cd="a b" becomes the one word --cd=a b. One left open
      // runs to the end of the text.
      quoted = !quoted;
    } else if (quoted || !is_white_space(next.code)) {
      word += bytes;
    } else if (!word.empty()) {
      break;
    }
  }
  return word;
}

/// Takes the last name off `path`.
std::string_view pop_component(std::string_view& path) {
  const std::string_view name = platform::last_name(path);
  // The name is a view into the path, so the distance between their starts is where to cut.
  path = path.substr(0, name.data() - path.data());
  return name;
}

std::string_view program_stem(std::string_view name) {
  for (const std::string_view suffix : {".exe", ".js", ".sh", ".py"}) {
    // At most one suffix is taken off, and case counts: cli.js gives cli.
    if (name.ends_with(suffix)) return name.substr(0, name.size() - suffix.size());
  }
  return name;
}

bool is_interpreter(std::string_view word) {
  constexpr auto names = std::to_array<std::string_view>(
      {"node", "nodejs", "bun", "deno", "tsx", "python", "pypy", "sh", "ash", "bash", "dash", "ksh",
       "zsh", "fish", "pwsh", "powershell", "rosetta"});
  const std::string name = ascii_lower(platform::last_name(word));
  const std::string_view stem = program_stem(name);
  // Drops a version at the end: python3.11.exe has the stem python3.11 and is looked up as python.
  // A name of digits alone becomes empty and matches nothing.
  const std::string_view unversioned = stem.substr(0, stem.find_last_not_of("0123456789.-") + 1);
  // A loader or an emulator runs the program itself in the same way.
  return std::ranges::count(names, unversioned) > 0 || name.starts_with("ld-") ||
         name.starts_with("qemu-");
}

// An option missing from these lists is read as a switch. Its value, if given as a separate word,
// then counts as positional and may be mistaken for the subcommand.
bool takes_value(std::string_view option, AgentCli agent) {
  constexpr std::string_view codex =
      "-a -c -C -i -m -p -s --add-dir --ask-for-approval --cd --config --disable --enable --env "
      "--image --local-provider --model --profile --remote --remote-auth-token-env --sandbox";
  constexpr std::string_view opencode =
      "-m -s --agent --cors --dir --hostname --log-level --mdns-domain --model --port --prompt "
      "--replay-limit --session";
  constexpr std::string_view claude =
      "--add-dir --agent --append-system-prompt --effort --fallback-model --mcp-config --model "
      "--permission-mode --session-id --settings --system-prompt";
  const std::string_view names = agent == AgentCli::Codex      ? codex
                                 : agent == AgentCli::OpenCode ? opencode
                                                               : claude;
  return std::ranges::count(split(names, ' '), option) > 0;
}

}  // namespace

std::vector<std::string> split_command_line(std::string_view command) {
  std::vector<std::string> words;
  for (std::string word = next_word(command); !word.empty(); word = next_word(command)) {
    words.push_back(word);
  }
  return words;
}

bool executable_matches(std::string_view word, AgentCli agent) {
  const std::string_view name = agent_name(agent);
  // Each pop shortens the word from the right, so the order of the pops below matters.
  const std::string_view stem = program_stem(pop_component(word));
  if (equals_ignore_ascii_case(stem, name)) return true;
  // What the launcher of some OpenCode packages starts. Killing only that would leave it running.
  if (agent == AgentCli::OpenCode && stem == ".opencode") return true;
  const std::string_view folder = pop_component(word);
  const std::string_view above = pop_component(word);
  // In this folder cli.js is Claude's program, while other scripts there do not count unless the
  // checks above accept them.
  if (above == "@anthropic-ai" && folder == "claude-code") {
    return agent == AgentCli::Claude && stem == "cli";
  }
  // The file itself may be named by its version: in claude/versions/1.2.3 the two folders above it
  // identify the agent.
  return equals_ignore_ascii_case(folder, "versions") && equals_ignore_ascii_case(above, name);
}

bool command_runs_agent(std::string_view command, AgentCli agent) {
  // This also moves command past its first word, so the check below sees the second: for "node
  // claude", first is node and claude is what gets matched.
  const std::string first = next_word(command);
  return executable_matches(first, agent) ||
         (command_starts_with_agent(command, agent) && is_interpreter(first));
}

bool command_starts_with_agent(std::string_view command, AgentCli agent) {
  return executable_matches(next_word(command), agent);
}

AgentArguments AgentArguments::parse(const std::vector<std::string>& words, AgentCli agent) {
  AgentArguments arguments;
  // A first word that is not the agent is taken for an interpreter, so words should come from a
  // line that command_runs_agent accepts. Arguments then start at index 2 instead of 1.
  const bool has_interpreter = !words.empty() && !executable_matches(words[0], agent);
  for (std::size_t i = has_interpreter ? 2 : 1; i < words.size() && words[i] != "--"; ++i) {
    const std::string& word = words[i];
    // Where the option's name ends if its value is attached. For --model=x this is 7 and the value
    // starts at 8; for -mx it is 2 and the value is x. A long option without '=' gives npos, which
    // leads to the last branch.
    const std::size_t name_size = word.starts_with("--") ? word.find('=') : 2;
    if (!word.starts_with('-')) {
      arguments.positional.push_back(word);
    } else if (name_size < word.size()) {
      const std::size_t value_at = name_size + (word[name_size] == '=' ? 1 : 0);
      arguments.options[word.substr(0, name_size)] = word.substr(value_at);
    } else {
      // Only an option known to take a value consumes the next word; as the last word it gets an
      // empty value. The reference to its name was bound before the index moves on. A repeated
      // option keeps its last value.
      arguments.options[word] = takes_value(word, agent) && ++i < words.size() ? words[i] : "";
    }
  }
  return arguments;
}

// The view points into positional, so it must not outlive these arguments.
std::string_view AgentArguments::word(std::size_t index) const {
  return index < positional.size() ? std::string_view(positional[index]) : "";
}

std::optional<std::string> AgentArguments::option(std::string_view name,
                                                  std::string_view other_name) const {
  // When both names were given, the first one wins, whatever their order on the command line.
  const auto found = options.find(options.contains(name) ? name : other_name);
  return found == options.end() ? std::nullopt : std::optional(found->second);
}

CodexRole codex_role(const AgentArguments& arguments) {
  if (arguments.word(0) == "app-server") return CodexRole::AppServer;
  // Everything else is a terminal session, also a command line without arguments.
  return arguments.word(0) == "mcp-server" ? CodexRole::McpServer : CodexRole::Terminal;
}

bool serves_clients(AgentCli agent, const AgentArguments& arguments) {
  switch (agent) {
    case AgentCli::Codex: return codex_role(arguments) == CodexRole::AppServer;
    case AgentCli::OpenCode: return arguments.word(0) == "serve" || arguments.word(0) == "web";
    case AgentCli::Claude: return false;
  }
  return false;
}

}  // namespace orvex
