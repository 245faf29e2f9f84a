#include "app/summary_cache.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>

#include "base/background.h"
#include "base/hygiene.h"
#include "base/text.h"
#include "io/json.h"
#include "io/json_writer.h"
#include "model/session.h"
#include "platform/files.h"
#include "platform/path.h"

namespace orvex {
namespace {

constexpr auto PATIENCE_AT_END = std::chrono::seconds(2);

Path cache_file(const Path& folder) { return platform::join_path(folder, "summaries.json"); }

/// Held by every save from its read to its rename, so that two instances never drop each other's
/// titles.
Path lock_file(const Path& folder) { return platform::join_path(folder, "summaries.lock"); }

using Entries = std::vector<std::pair<std::string, std::string>>;

struct TitleFile {
  /// The newest titles, in the file's order.
  Entries entries;
  /// The file held more than these, or what is no title: a save rewrites it.
  bool cut = false;
};

/// An error only when the file is there and could not be read, so that nothing replaces it. The
/// file is ours: when nothing in it can be read as titles, it is given up.
Result<TitleFile> read_titles(const Path& folder) {
  // Far above what the newest titles take, since an earlier version kept every title.
  constexpr std::uint64_t max_size = 256 << 20;
  const auto text = platform::read_file(cache_file(folder), max_size);
  if (!text && text.error().not_found) return TitleFile{};
  if (!text && !text.error().overflowed) return text.error();
  json::Parser parser;
  const json::Value object = text ? parser.parse(*text) : json::Value();
  if (!object.is_object()) return TitleFile{.cut = true};
  std::vector<json::Member> found;
  std::size_t members = 0;
  for (const json::Member entry : object.members()) {
    ++members;
    if (entry.value.string()) found.push_back(entry);
  }
  // The file records no age, so its order stands for it: this version writes the oldest first, and
  // an earlier one's order is as good a guess as any. Cleaning titles that cannot be kept would
  // cost a large old file dearly.
  const std::size_t first = found.size() - std::min(found.size(), SummaryCache::MAX_TITLES);
  TitleFile file{.cut = first > 0 || found.size() < members};
  std::set<std::string_view> seen;
  for (std::size_t n = first; n < found.size(); ++n) {
    // As in a lookup, the first of two equal keys counts.
    if (seen.insert(found[n].key).second) {
      file.entries.emplace_back(std::string(found[n].key), clean_text(*found[n].value.string()));
    }
  }
  return file;
}

bool write_entries(const Path& folder, const Entries& entries) {
  json::Writer writer(json::Writer::Style::Compact);
  writer.begin_object();
  for (const auto& [session_id, title] : entries) writer.field(session_id, title);
  writer.end_object();
  return static_cast<bool>(
      platform::replace_file(cache_file(folder), writer.text(), platform::FileUse::Private));
}

/// Drops the titles that deserve another try, and says whether there were any.
bool purge_stale(Entries& entries) {
  return std::erase_if(entries, [](const auto& entry) {
           const std::string& title = entry.second;
           return contains(title, "You are a conversation tit") || title.ends_with("…") ||
                  title.starts_with("New session - ");
         }) > 0;
}

/// The file's titles, purged, with ours after them in place of any of theirs for the same session.
/// False when it could not be written.
bool merge_and_write(const Path& folder, const Entries& ours) {
  if (!platform::create_private_folder(folder)) return false;
  // Without the lock, as on a file system that has none, a save still merges.
  const auto lock = platform::FileLock::take(lock_file(folder));
  auto file = read_titles(folder);
  if (!file) return false;
  Entries& entries = file->entries;
  purge_stale(entries);
  std::set<std::string_view> our_ids;
  for (const auto& entry : ours) our_ids.insert(entry.first);
  std::erase_if(entries, [&](const auto& entry) { return our_ids.contains(entry.first); });
  entries.insert(entries.end(), ours.begin(), ours.end());
  keep_newest(entries, SummaryCache::MAX_TITLES);
  return write_entries(folder, entries);
}

}  // namespace

/// Shared with the thread that saves, which writes one request after another.
struct SummaryCache::Saver {
  Path folder;
  std::mutex mutex;
  std::condition_variable done;
  /// What the thread has yet to save, oldest first; absent when there is nothing, not even a purge.
  std::optional<Entries> next;
  bool saving = false;
};

SummaryCache::~SummaryCache() { wait_for_saves(PATIENCE_AT_END); }

SummaryCache SummaryCache::load(const Path& folder) {
  SummaryCache cache;
  cache.saver_ = std::make_shared<Saver>();
  cache.saver_->folder = folder;
  auto file = read_titles(folder);
  if (!file) file = TitleFile{};
  Entries& entries = file->entries;
  // Earlier versions left the folder open, and a title may be the start of a prompt.
  if (!entries.empty()) platform::make_private(folder);
  const bool stale = purge_stale(entries);
  for (auto& [session_id, title] : entries) {
    cache.ages_.push_back(session_id);
    cache.titles.emplace(std::move(session_id), std::move(title));
  }
  if (stale || file->cut) cache.save({});
  return cache;
}

void SummaryCache::store(const std::string& session_id, std::string title,
                         const std::set<std::string>& shown) {
  titles[session_id] = title;
  std::erase(ages_, session_id);
  ages_.push_back(session_id);
  trim(shown);
  save({{session_id, std::move(title)}});
}

void SummaryCache::trim(const std::set<std::string>& shown) {
  for (auto id = ages_.begin(); titles.size() > MAX_TITLES && id != ages_.end();) {
    if (shown.contains(*id)) {
      ++id;
      continue;
    }
    titles.erase(*id);
    id = ages_.erase(id);
  }
}

void SummaryCache::save(Entries fresh) {
  if (!saver_) return;
  std::unique_lock lock(saver_->mutex);
  Entries& next = saver_->next ? *saver_->next : saver_->next.emplace();
  for (auto& entry : fresh) {
    std::erase_if(next, [&](const auto& waiting) { return waiting.first == entry.first; });
    next.push_back(std::move(entry));
  }
  // While saves fail, as many wait as the file could take.
  keep_newest(next, MAX_TITLES);
  if (std::exchange(saver_->saving, true)) return;
  if (!start_detached([saver = saver_] { serve(saver); })) {
    lock.unlock();
    serve(saver_);
  }
}

void SummaryCache::serve(const std::shared_ptr<Saver>& saver) {
  std::unique_lock lock(saver->mutex);
  while (saver->next) {
    Entries ours = *std::exchange(saver->next, std::nullopt);
    lock.unlock();
    bool saved = false;
    try {
      saved = merge_and_write(saver->folder, ours);
    } catch (...) {
      // As after any failure, the next save tries again.
    }
    lock.lock();
    if (saved) continue;
    // Before what has been stored meanwhile, as they are older.
    if (saver->next) ours.insert(ours.end(), saver->next->begin(), saver->next->end());
    saver->next = std::move(ours);
    break;
  }
  saver->saving = false;
  saver->done.notify_all();
}

void SummaryCache::wait_for_saves(std::chrono::milliseconds patience) const {
  if (!saver_) return;
  std::unique_lock lock(saver_->mutex);
  saver_->done.wait_for(lock, patience, [&] { return !saver_->saving; });
}

}  // namespace orvex
