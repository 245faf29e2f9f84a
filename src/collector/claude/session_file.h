#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/types.h"
#include "io/json.h"
#include "platform/files.h"

namespace orvex {

/// sessions/<pid>.json, by which a Claude Code process announces itself. Its texts are raw.
struct SessionFile {
  Pid pid = 0;
  std::string session_id;
  Path cwd;
  std::uint64_t started_at_ms = 0;
  /// "idle", "shell", "waiting", "busy" or something newer; absent in the files of older versions.
  std::optional<std::string> status;

  /// "shell" is idle too, with a shell left running in the background.
  bool is_idle() const { return status == "idle" || status == "shell"; }
  /// Whether a process that started then can have written the file by now. The file of one that
  /// ended may name a pid that a newer process has taken.
  bool may_be_of(std::uint64_t process_started_ms, std::uint64_t now_ms) const;
};

/// Nothing unless each of the four required fields is there, once and of its type.
std::optional<SessionFile> parse_session_file(json::Value document);
std::optional<SessionFile> read_session_file(const Path& path);

/// Reads the session files of running processes, each again only once it has changed. A file
/// is named after its pid, so those of ended processes, which stay and may be many and large, are
/// never looked at.
class SessionFileReader {
 public:
  /// The readable session files of these processes in a "sessions" folder.
  std::vector<SessionFile> read(const Path& sessions_dir, const std::vector<Pid>& pids);
  /// Forgets the files that were not met since the last call.
  void end_tick();

 private:
  struct Entry {
    platform::FileInfo info;
    std::optional<SessionFile> file;
    bool met = false;
  };

  std::map<Path, Entry> entries_;
};

}  // namespace orvex
