/*
 * Reads the small JSON files by which processes announce themselves and keeps the results between
 * ticks. `read` looks up one path per pid, and parses only where the file's info has changed.
 * `end_tick` has to come after all of a tick's `read` calls, since it drops the entries they did
 * not mark.
 */
#include "collector/claude/session_file.h"

#include <utility>

#include "base/numbers.h"
#include "base/utf8.h"
#include "platform/files.h"
#include "platform/path.h"

namespace orvex {
namespace {

/// Claude Code takes a clock reading soon after its start, and the system may round its own.
constexpr std::uint64_t START_TOLERANCE_MS = 10'000;

}  // namespace

bool SessionFile::may_be_of(std::uint64_t process_started_ms, std::uint64_t now_ms) const {
  // A process started at 100,000 accepts a file stamped 90,000 or later. Saturating sums keep a
  // huge stamp from wrapping round to a small one.
  return saturating_add(started_at_ms, START_TOLERANCE_MS) >= process_started_ms &&
         started_at_ms <= saturating_add(now_ms, START_TOLERANCE_MS);
}

std::optional<SessionFile> parse_session_file(json::Value document) {
  constexpr std::size_t max_id_bytes = 256;
  constexpr std::size_t max_cwd_bytes = 4096;
  const auto fields = json::record_fields<4>(document, {"pid", "sessionId", "cwd", "startedAt"});
  if (!fields) return std::nullopt;
  const auto pid = (*fields)[0].u64();
  const auto id = (*fields)[1].string();
  const auto cwd = (*fields)[2].string();
  const auto started_at = (*fields)[3].u64();
  // The range is checked before the cast, which could otherwise turn a large number into another
  // process's pid.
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

std::vector<SessionFile> SessionFileReader::read(const Path& sessions_dir,
                                                 const std::vector<Pid>& pids) {
  std::vector<SessionFile> files;
  for (const Pid pid : pids) {
    const Path path = platform::join_path(sessions_dir, std::to_string(pid) + ".json");
    const auto info = platform::file_info(path);
    if (!info) continue;
    Entry& known = entries_[path];
    if (known.info != *info) {
      known.info = *info;
      known.file = read_session_file(path);
      // A file that fails to parse or names another pid is remembered as nothing, and is not
      // parsed again until its info changes.
      if (known.file && known.file->pid != pid) known.file.reset();
    }
    known.met = true;
    if (known.file) files.push_back(*known.file);
  }
  return files;
}

void SessionFileReader::end_tick() {
  std::erase_if(entries_, [](const auto& entry) { return !entry.second.met; });
  for (auto& [path, entry] : entries_) entry.met = false;
}

}  // namespace orvex
