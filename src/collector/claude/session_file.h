#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/types.h"
#include "io/json.h"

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
};

/// Nothing unless each of the four required fields is there, once and of its type.
std::optional<SessionFile> parse_session_file(json::Value document);
std::optional<SessionFile> read_session_file(const Path& path);

/// Every readable session file of a "sessions" folder.
std::vector<SessionFile> read_session_files(const Path& sessions_dir);

}  // namespace orvex
