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

void write_entries(const Path& folder, const Entries& entries) {
  json::Writer writer(json::Writer::Style::Compact);
  writer.begin_object();
  for (const auto& [session_id, title] : entries) writer.field(session_id, title);
  writer.end_object();
  (void)platform::replace_file(cache_file(folder), writer.text(), platform::FileUse::Private);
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
void merge_and_write(const Path& folder, const Entries& ours) {
  if (!platform::create_private_folder(folder)) return;
  // Without the lock, as on a file system that has none, a save still merges.
  const auto lock = platform::FileLock::take(lock_file(folder));
  auto file = read_titles(folder);
  if (!file) return;
  Entries& entries = file->entries;
  purge_stale(entries);
  std::set<std::string_view> our_ids;
  for (const auto& entry : ours) our_ids.insert(entry.first);
  std::erase_if(entries, [&](const auto& entry) { return our_ids.contains(entry.first); });
  entries.insert(entries.end(), ours.begin(), ours.end());
  keep_newest(entries, SummaryCache::MAX_TITLES);
  write_entries(folder, entries);
}

}  // namespace

/// Shared with the thread that saves, which writes one request after another.
struct SummaryCache::Saver {
  Path folder;
  std::mutex mutex;
  std::condition_variable done;
  /// The newest request that the thread has not taken yet.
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
  cache.titles.insert(entries.begin(), entries.end());
  if (stale || file->cut) cache.save();
  return cache;
}

void SummaryCache::store(const std::string& session_id, std::string title) {
  titles[session_id] = std::move(title);
  std::erase(stored_, session_id);
  stored_.push_back(session_id);
  if (stored_.size() > MAX_TITLES) stored_.erase(stored_.begin());
  save();
}

void SummaryCache::save() {
  if (!saver_) return;
  Entries ours;
  for (const std::string& id : stored_) {
    if (const auto stored = titles.find(id); stored != titles.end()) ours.push_back(*stored);
  }
  std::unique_lock lock(saver_->mutex);
  saver_->next = std::move(ours);
  if (std::exchange(saver_->saving, true)) return;
  if (!start_detached([saver = saver_] { serve(saver); })) {
    lock.unlock();
    serve(saver_);
  }
}

void SummaryCache::serve(const std::shared_ptr<Saver>& saver) {
  std::unique_lock lock(saver->mutex);
  while (saver->next) {
    const Entries ours = *std::exchange(saver->next, std::nullopt);
    lock.unlock();
    try {
      merge_and_write(saver->folder, ours);
    } catch (...) {
      // The title stays in memory; the next save tries again.
    }
    lock.lock();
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
