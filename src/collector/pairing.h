#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/session.h"

// Which process a session of Codex or OpenCode belongs to, which their files do not say. A kill
// goes by the answer. Times are Unix milliseconds.
namespace orvex {

/// A process in which this user works with the agent.
struct Terminal {
  Pid pid = 0;
  std::uint64_t started_at_ms = 0;
  /// Absent where the system does not tell.
  std::optional<Path> folder;
  /// The session whose file it holds open, and the one on its command line; or empty.
  std::string held_id;
  std::string named_id;
  /// It was started to go on with an earlier session.
  bool resumes = false;
  /// It runs one task without a screen.
  bool exec_mode = false;
  /// It was told not to use the Codex daemon.
  bool without_daemon = false;
  /// It was told to work in a folder that it does not name, such as a new worktree.
  bool roams = false;
  std::string command;
};

struct RecordedSession {
  std::string id;
  Path folder;
  std::uint64_t begun_ms = 0;
  /// When a terminal last worked with it, and when it last changed: a turn can outlive that.
  std::uint64_t used_ms = 0;
  std::uint64_t written_ms = 0;
  /// The Codex daemon holds it open, as it does until a minute after its terminal has left it.
  bool served = false;
  bool turn_running = false;
  /// Begun by a terminal in `exec_mode`, or known to be begun by one that is not; a session of
  /// unknown origin is neither.
  bool exec_mode = false;
  bool interactive = false;
};

/// What is known of one session's terminal.
struct SessionPair {
  /// 0 while it has none.
  Pid pid = 0;
  std::uint64_t pid_started_at_ms = 0;
  /// The terminal may be another session's.
  bool is_guess = false;
  /// The pair was made beside another terminal, and has not been used alone since.
  bool had_rival = false;
  /// False for a last resort, which gives way to any evidence.
  bool is_kept = false;
  /// When it last had a terminal.
  std::uint64_t paired_at_ms = 0;
  /// The session's at the time, by which new use is noticed.
  std::uint64_t used_ms = 0;
};

/// By session id.
using SessionPairs = std::map<std::string, SessionPair>;

/// Whether the folders agree, the session was used since the terminal started, and the terminal is
/// of its kind: only one in exec mode runs an exec session, and one told not to use the daemon
/// has no session that the daemon serves.
bool could_own(AgentCli agent, const Terminal& terminal, const RecordedSession& session);

/// An entry for each session. The evidence counts in this order:
///
/// 1. Named: the terminal holds the session open, or has its id on the command line.
/// 2. Kept: a pair of `previous` stays until its terminal ends or moves on.
/// 3. Possible: a session in new use goes to the likeliest terminal that could own it.
/// 4. Last resort: a left-over terminal gets the newest free session of its folder.
SessionPairs pair_sessions(AgentCli agent, const std::vector<Terminal>& terminals,
                           const std::vector<RecordedSession>& sessions,
                           const SessionPairs& previous, const Now& now);

}  // namespace orvex
