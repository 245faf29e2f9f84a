#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/time.h"
#include "base/types.h"

// The records of one agent session. Times are Unix milliseconds, 0 for none. Texts are safe to
// show, except those marked raw: they are compared or used as paths, and cleaned where shown.
namespace orvex {

inline constexpr std::size_t MAX_CHAT_MESSAGES = 12;
inline constexpr std::size_t MAX_CHAT_CHARS = 500;
inline constexpr std::size_t MAX_HISTORY = 10'000;
inline constexpr std::size_t MAX_TOOL_CALLS = 500;

inline constexpr std::string_view THINKING_TASK = "thinking...";
inline constexpr std::string_view WAITING_TASK = "waiting for input";

enum class AgentCli : std::uint8_t { Claude, Codex, OpenCode };
inline constexpr std::array ALL_AGENTS = {AgentCli::Claude, AgentCli::Codex, AgentCli::OpenCode};

/// "claude", "codex" or "opencode".
std::string_view agent_name(AgentCli agent);

enum class SessionStatus : std::uint8_t {
  Thinking,
  Executing,
  Waiting,
  /// The session's process could not be determined.
  Unknown,
  /// Waiting, with more than 90 % of a quota window used.
  RateLimited,
  Done,
};

std::string_view status_name(SessionStatus status);

constexpr bool is_active(SessionStatus status) {
  return status == SessionStatus::Thinking || status == SessionStatus::Executing;
}

/// Whose process a session's pid is.
enum class PidKind : std::uint8_t {
  Own,
  /// Probably its own, but it may be a neighbour's.
  Guess,
  /// That of a server that many sessions share, such as the Codex daemon.
  Daemon,
};

struct SubAgent {
  std::string name;
  /// "working" or "done".
  std::string status;
  std::uint64_t tokens = 0;

  bool operator==(const SubAgent&) const = default;
};

struct ChildProcess {
  Pid pid = 0;
  /// Raw.
  std::string command;
  std::uint64_t mem_kb = 0;
  std::optional<Port> port;
};

/// The first three words of the child's command, fit to show.
std::string short_command(const ChildProcess& child);

enum class ChatRole : std::uint8_t { User, Assistant };

struct ChatMessage {
  ChatRole role = ChatRole::User;
  std::string text;

  bool operator==(const ChatMessage&) const = default;
};

/// Drops all but the newest `keep` items.
template <class T>
void keep_newest(std::vector<T>& items, std::size_t keep) {
  if (items.size() > keep)
    items.erase(items.begin(), items.end() - static_cast<std::ptrdiff_t>(keep));
}

/// Appends to a per-turn history. Until `keep_newest` trims it to `MAX_HISTORY`, it may hold up to
/// twice as many, so that the oldest are dropped in chunks and not at every turn.
inline void push_history(std::vector<std::uint64_t>& history, std::uint64_t value) {
  if (history.size() >= 2 * MAX_HISTORY) keep_newest(history, MAX_HISTORY - 1);
  history.push_back(value);
}

/// Appends a text unless it is empty, keeping the newest `MAX_CHAT_MESSAGES`.
void push_chat_message(std::vector<ChatMessage>& messages, ChatRole role, std::string text);

struct ToolCall {
  std::string name;
  std::string arg;
  /// 0 while the call is open.
  std::uint64_t duration_ms = 0;

  bool operator==(const ToolCall&) const = default;
};

enum class FileAccessKind : std::uint8_t { Read, Write, Edit };

struct FileAccess {
  std::string path;
  std::uint32_t turn = 0;
  FileAccessKind kind = FileAccessKind::Read;

  bool operator==(const FileAccess&) const = default;
};

struct AgentSession {
  std::string session_id;
  /// Raw.
  Path cwd;
  std::string project_name;
  std::string model;
  std::string effort;
  /// The last one is the current task.
  std::vector<std::string> tasks;
  std::string version;
  std::string git_branch;
  /// Per assistant turn, oldest first, like the other lists.
  std::vector<std::uint64_t> token_history;
  std::vector<std::uint64_t> context_history;
  std::vector<SubAgent> subagents;
  std::vector<ChildProcess> children;
  std::string first_prompt;
  std::string first_reply;
  std::vector<ChatMessage> chat_messages;
  std::vector<ToolCall> tool_calls;
  std::vector<FileAccess> file_audit;
  /// Where the session was read from, in display form.
  std::string config_root;
  AgentCli agent_cli = AgentCli::Claude;
  std::uint64_t started_at_ms = 0;
  /// Of the last turn; not clamped.
  double context_percent = 0.0;
  std::uint64_t input_tokens = 0;
  std::uint64_t output_tokens = 0;
  std::uint64_t cache_read_tokens = 0;
  std::uint64_t cache_create_tokens = 0;
  std::uint64_t mem_mb = 0;
  std::uint64_t context_window = 0;
  /// When the tool calls that are still open began.
  std::uint64_t tool_started_ms = 0;
  /// When the prompt that has no answer yet was sent.
  std::uint64_t thinking_since_ms = 0;
  Pid pid = 0;
  /// Of the process `pid`, which the two name together: a kill ends no process that started later.
  std::uint64_t pid_started_at_ms = 0;
  std::uint32_t turn_count = 0;
  std::uint32_t git_added = 0;
  std::uint32_t git_modified = 0;
  std::uint32_t compaction_count = 0;
  std::uint32_t memory_files = 0;
  std::uint32_t memory_lines = 0;
  SessionStatus status = SessionStatus::Waiting;
  /// Git has not counted the folder, so its zeros mean nothing.
  bool git_uncounted = false;
  PidKind pid_kind = PidKind::Own;
  /// A terminal's turn is running in the Codex daemon, where it goes on without that terminal.
  bool turn_in_daemon = false;
};

/// All four kinds.
std::uint64_t total_tokens(const AgentSession& session);
std::uint64_t total_tokens(const std::vector<AgentSession>& sessions);
/// Without cache reads, which repeat the whole context every turn.
std::uint64_t fresh_tokens(const AgentSession& session);

/// By agent and session id.
using TokensById = std::map<std::pair<AgentCli, std::string>, std::uint64_t>;
/// Processes that have one session open share its tokens: each id has their largest count.
TokensById tokens_by_id(const std::vector<AgentSession>& sessions,
                        std::uint64_t (*count)(const AgentSession&));

std::uint64_t elapsed_secs(const AgentSession& session, const Now& now);
/// The time since the session started, as "42s", "7m" or "2h 5m".
std::string format_elapsed(const AgentSession& session, const Now& now);

/// The last name of a working folder, fit to show; the root for the root.
std::string project_name_of(std::string_view cwd);

/// A port still held by a child of a session that has ended.
struct OrphanPort {
  Port port = 0;
  Pid pid = 0;
  /// Raw.
  std::string command;
  std::string project_name;
  /// Of the process, which with `pid` it names.
  std::uint64_t started_at_ms = 0;
};

}  // namespace orvex
