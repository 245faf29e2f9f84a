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

using Titles = std::map<std::string, std::string>;

Titles read_titles(const Path& folder) {
  Titles titles;
  json::Parser parser;
  for (const json::Member entry : parser.parse_file(cache_file(folder)).members()) {
    const auto title = entry.value.string();
    if (!title) return {};
    titles[std::string(entry.key)] = clean_text(*title);
  }
  return titles;
}

void write_titles(const Path& folder, const Titles& titles) {
  json::Writer writer(json::Writer::Style::Compact);
  writer.begin_object();
  for (const auto& [session_id, title] : titles) writer.field(session_id, title);
  writer.end_object();
  if (platform::create_private_folder(folder)) {
    (void)platform::replace_file(cache_file(folder), writer.text(), platform::FileUse::Private);
  }
}

}  // namespace

SummaryCache SummaryCache::load(const Path& folder) {
  SummaryCache cache{read_titles(folder)};
  // Earlier versions left the folder open, and a title may be the start of a prompt.
  if (!cache.titles.empty()) platform::make_private(folder);
  if (cache.purge_stale()) write_titles(folder, cache.titles);
  return cache;
}

void SummaryCache::save(const Path& folder) {
  titles.merge(read_titles(folder));
  write_titles(folder, titles);
}

bool SummaryCache::purge_stale() {
  return std::erase_if(titles, [](const auto& entry) {
           const std::string& title = entry.second;
           return contains(title, "You are a conversation tit") || title.ends_with("…") ||
                  title.starts_with("New session - ");
         }) > 0;
}

}  // namespace orvex
