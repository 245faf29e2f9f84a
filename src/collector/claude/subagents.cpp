#include "collector/claude/subagents.h"

#include "base/hygiene.h"
#include "base/numbers.h"
#include "base/utf8.h"
#include "platform/path.h"

namespace orvex {
namespace {

constexpr std::string_view META_SUFFIX = ".meta.json";
constexpr std::size_t MAX_NAME_CHARS = 30;
constexpr std::uint64_t WORKING_MS = 30'000;

std::optional<std::string> read_name(const Path& meta_path) {
  json::Parser parser;
  const json::Value meta = parser.parse_file(meta_path);
  if (!meta.exists()) return std::nullopt;
  return truncate_chars(clean_text(meta["description"].string().value_or("agent")), MAX_NAME_CHARS);
}

}  // namespace

void SubagentReader::TokenFold::apply(json::Value record) {
  if (record["type"].text() == "assistant") ledger.add(record["message"]);
}

std::optional<SubAgent> SubagentReader::Files::read(const Path& stem, const Now& now) {
  const Path meta_path = stem + Path(META_SUFFIX);
  if (const auto info = platform::file_info(meta_path); info != meta || !name) {
    meta = info;
    name = read_name(meta_path);
  }
  if (!name) return std::nullopt;
  if (!transcript.update(stem + ".jsonl")) return SubAgent{*name, "done", 0};
  const bool working = saturating_sub(now.unix_ms, transcript.modified_ms()) < WORKING_MS;
  return SubAgent{*name, working ? "working" : "done",
                  transcript.fold().ledger.totals().sums.total()};
}

std::vector<SubAgent> SubagentReader::read(const Path& folder, const Now& now) {
  auto before = std::exchange(files_, {});
  std::vector<SubAgent> subagents;
  for (const auto& [name, kind] : platform::list_folder(folder)) {
    if (kind == platform::FileKind::Link || !name.ends_with(META_SUFFIX)) continue;
    const Path stem = platform::join_path(folder, name.substr(0, name.size() - META_SUFFIX.size()));
    const auto known = before.try_emplace(stem).first;
    if (auto subagent = known->second.read(stem, now)) subagents.push_back(std::move(*subagent));
    files_.insert(before.extract(known));
  }
  return subagents;
}

}  // namespace orvex
