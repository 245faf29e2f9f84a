/*
 * Reports a folder's subagents as "working" or "done" with their token totals. The reader pairs a
 * meta file with the transcript of the same stem and keeps both in `files_` between reads, so an
 * unchanged meta file is not parsed again and the transcript's fold carries on. The fold tracks
 * whether the turn has ended and which calls are open; the verdict combines these with the meta
 * file and the clock.
 */
#include "collector/claude/subagents.h"

#include "base/hygiene.h"
#include "base/numbers.h"
#include "base/utf8.h"
#include "collector/claude/records.h"
#include "platform/path.h"

namespace orvex {
namespace {

constexpr std::string_view META_SUFFIX = ".meta.json";
constexpr std::size_t MAX_NAME_CHARS = 30;
constexpr std::uint64_t WORKING_MS = 30'000;

}  // namespace

std::optional<SubagentReader::Meta> SubagentReader::Meta::read(const Path& path) {
  json::Parser parser;
  const json::Value meta = parser.parse_file(path);
  if (!meta.exists()) return std::nullopt;
  const std::string_view description = meta["description"].string().value_or("agent");
  return Meta{.name = truncate_chars(clean_text(description), MAX_NAME_CHARS),
              .finished = meta["finished"].boolean() == true};
}

void SubagentReader::Progress::apply(json::Value record) {
  const std::string_view type = record["type"].text();
  if (type == "user") apply_user(record["message"]["content"]);
  if (type == "assistant") apply_assistant(record);
}

void SubagentReader::Progress::apply_user(json::Value content) {
  turn_ended = is_interruption(content);
  for (const json::Value block : content.items()) {
    // The count is unsigned, so a result without a counted call must not take it below 0.
    if (open_calls > 0 && block["type"].text() == "tool_result") --open_calls;
  }
}

void SubagentReader::Progress::apply_assistant(json::Value record) {
  const json::Value message = record["message"];
  turn_ended = message["stop_reason"].text() == "end_turn" || is_synthetic(message);
  // A new response drops the calls left open by the one before. Records of the same response add
  // up: two with one tool_use each leave 2 open.
  if (ledger.add(message)) open_calls = 0;
  for (const json::Value block : message["content"].items()) {
    if (block["type"].text() != "tool_use") continue;
    ++open_calls;
    called_ms = record_time_ms(record);
  }
}

std::optional<SubAgent> SubagentReader::Files::read(const Path& stem,
                                                    std::uint64_t at_work_since_ms,
                                                    const Now& now) {
  const Path meta_path = stem + Path(META_SUFFIX);
  // Without `!meta`, a file that failed to parse would not be tried again until its info changed.
  if (const auto info = platform::file_info(meta_path); info != meta_info || !meta) {
    meta_info = info;
    meta = Meta::read(meta_path);
  }
  if (!meta) return std::nullopt;
  if (!transcript.update(stem + ".jsonl")) return SubAgent{meta->name, "done", 0};
  const bool working = !meta->finished && is_at_work(at_work_since_ms, now);
  return SubAgent{meta->name, working ? "working" : "done",
                  transcript.fold().ledger.totals().sums.total()};
}

bool SubagentReader::Files::is_at_work(std::uint64_t at_work_since_ms, const Now& now) const {
  const Progress& progress = transcript.fold();
  if (progress.turn_ended) return false;
  // Nothing is written while a command runs, however long it takes.
  if (progress.open_calls > 0 && progress.called_ms >= at_work_since_ms) return true;
  // A modification time ahead of the clock gives 0 and counts as recent. At 29,999 ms the subagent
  // still works, at 30,000 it is done.
  return saturating_sub(now.unix_ms, transcript.modified_ms()) < WORKING_MS;
}

std::vector<SubAgent> SubagentReader::read(const Path& folder, std::uint64_t at_work_since_ms,
                                           const Now& now) {
  // Entries move back into `files_` as their meta files are met, so those left in `before` are
  // dropped on return.
  auto before = std::exchange(files_, {});
  std::vector<SubAgent> subagents;
  for (const auto& [name, kind] : platform::list_folder(folder)) {
    if (kind == platform::FileKind::Link || !name.ends_with(META_SUFFIX)) continue;
    const Path stem = platform::join_path(folder, name.substr(0, name.size() - META_SUFFIX.size()));
    const auto known = before.try_emplace(stem).first;
    auto subagent = known->second.read(stem, at_work_since_ms, now);
    if (subagent) subagents.push_back(std::move(*subagent));
    // Moving the map node keeps the fold's state without copying it.
    files_.insert(before.extract(known));
  }
  return subagents;
}

}  // namespace orvex
