#include "collector/claude/session_file.h"

#include <utility>

#include "base/utf8.h"
#include "platform/files.h"
#include "platform/path.h"

namespace orvex {

std::optional<SessionFile> parse_session_file(json::Value document) {
  constexpr std::size_t max_id_bytes = 256;
  constexpr std::size_t max_cwd_bytes = 4096;
  const auto fields = json::record_fields<4>(document, {"pid", "sessionId", "cwd", "startedAt"});
  if (!fields) return std::nullopt;
  const auto pid = (*fields)[0].u64();
  const auto id = (*fields)[1].string();
  const auto cwd = (*fields)[2].string();
  const auto started_at = (*fields)[3].u64();
  if (!pid || !std::in_range<Pid>(*pid) || !id || !cwd || !started_at) return std::nullopt;
  return SessionFile{.pid = static_cast<Pid>(*pid),
                     .session_id = std::string(take_bytes(*id, max_id_bytes)),
                     .cwd = Path(take_bytes(*cwd, max_cwd_bytes)),
                     .started_at_ms = *started_at,
                     .status = std::optional<std::string>(document["status"].string())};
}

std::optional<SessionFile> read_session_file(const Path& path) {
  json::Parser parser;
  return parse_session_file(parser.parse_file(path));
}

std::vector<SessionFile> read_session_files(const Path& sessions_dir) {
  std::vector<SessionFile> files;
  for (const auto& entry : platform::list_folder(sessions_dir)) {
    if (!platform::stem_if_extension(entry.name, "json")) continue;
    if (auto file = read_session_file(platform::join_path(sessions_dir, entry.name))) {
      files.push_back(std::move(*file));
    }
  }
  return files;
}

}  // namespace orvex
