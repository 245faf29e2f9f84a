#include "app/summary_cache.h"

#include "base/hygiene.h"
#include "base/text.h"
#include "io/json.h"
#include "io/json_writer.h"
#include "platform/files.h"
#include "platform/path.h"

namespace orvex {
namespace {

Path cache_file(const Path& folder) { return platform::join_path(folder, "summaries.json"); }

}  // namespace

SummaryCache SummaryCache::load(const Path& folder) {
  SummaryCache cache;
  json::Parser parser;
  for (const json::Member entry : parser.parse_file(cache_file(folder)).members()) {
    const auto title = entry.value.string();
    if (!title) return {};
    cache.titles[std::string(entry.key)] = clean_text(*title);
  }
  if (cache.purge_stale()) cache.save(folder);
  return cache;
}

void SummaryCache::save(const Path& folder) const {
  json::Writer writer(json::Writer::Style::Compact);
  writer.begin_object();
  for (const auto& [session_id, title] : titles) writer.field(session_id, title);
  writer.end_object();
  if (platform::create_folders(folder)) {
    (void)platform::replace_file(cache_file(folder), writer.text());
  }
}

bool SummaryCache::purge_stale() {
  return std::erase_if(titles, [](const auto& entry) {
           const std::string& title = entry.second;
           return contains(title, "You are a conversation tit") || title.ends_with("…") ||
                  title.starts_with("New session - ");
         }) > 0;
}

}  // namespace orvex
