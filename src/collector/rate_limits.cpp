/*
 * Reads quota records from small JSON files and turns one record into the text of a cache file.
 * Reading is all or nothing: the record and each of its windows pass through json::record_fields,
 * and one malformed field discards the whole file. The Claude side gathers the record of each
 * distinct folder and skips folders that yield none. The Codex side writes the form that the
 * reader accepts, so a cache with at least one window can be read back.
 */
#include "collector/rate_limits.h"

#include <fmt/core.h>

#include <array>
#include <charconv>
#include <set>

#include "base/hygiene.h"
#include "io/json.h"
#include "platform/files.h"
#include "platform/path.h"

namespace orvex {
namespace {

// 7 * 24 * 60, taken when a file does not give the window's length.
constexpr std::uint64_t SEVEN_DAY_MINUTES = 10'080;

/// One window of a file; all of its fields are absent when the file has no such window.
struct WindowInfo {
  std::optional<double> used_percentage;
  std::optional<std::uint64_t> resets_at;
  std::optional<std::uint64_t> window_minutes;
};

bool is_unset(json::Value value) { return !value.exists() || value.kind() == json::Kind::Null; }

/// Nothing when the window is malformed.
std::optional<WindowInfo> read_optional_window(json::Value window, std::uint64_t default_minutes) {
  // A missing window is valid and leaves all three fields empty, whereas std::nullopt makes the
  // caller refuse the file.
  if (is_unset(window)) return WindowInfo{};
  const auto fields =
      json::record_fields<3>(window, {"used_percentage", "resets_at", "window_minutes"});
  if (!fields) return std::nullopt;
  const auto& [percentage, resets_at, minutes] = *fields;
  // A missing percentage or reset time counts as 0, but one that is present with the wrong type,
  // null included, stays empty and fails the check below. Only the minutes treat null as missing.
  // With a default of 300, {"used_percentage":12.5} gives 12.5, 0 and 300.
  const WindowInfo info{percentage.exists() ? percentage.number() : 0.0,
                        resets_at.exists() ? resets_at.u64() : 0,
                        is_unset(minutes) ? default_minutes : minutes.u64()};
  if (!info.used_percentage || !info.resets_at || !info.window_minutes) return std::nullopt;
  return info;
}

/// The shortest text that reads back the same, without an exponent.
std::string plain_decimal(double number) {
  // Fixed notation can need over 300 characters, as for 1e300 or 1e-300, but no finite double
  // needs 400.
  std::array<char, 400> buffer{};
  char* const start = buffer.data();
  return {start, std::to_chars(start, start + buffer.size(), number, std::chars_format::fixed).ptr};
}

std::string window_cache_json(const WindowInfo& window) {
  // The percentage decides whether there is a window at all. The reader takes null as a missing
  // one.
  if (!window.used_percentage) return "null";
  // Unknown minutes are left out, so that the reader puts in its default.
  const std::string minutes =
      window.window_minutes ? fmt::format(R"(,"window_minutes":{})", *window.window_minutes) : "";
  return fmt::format(R"({{"used_percentage":{},"resets_at":{}{}}})",
                     plain_decimal(*window.used_percentage), window.resets_at.value_or(0), minutes);
}

// The source is fixed: neither the record's own source nor its config_root reaches the file.
std::string cache_json(const RateLimitInfo& record) {
  return fmt::format(R"({{"source":"codex","five_hour":{},"seven_day":{},"updated_at":{}}})",
                     window_cache_json({record.five_hour_pct, record.five_hour_resets_at,
                                        record.five_hour_window_minutes}),
                     window_cache_json({record.seven_day_pct, record.seven_day_resets_at,
                                        record.seven_day_window_minutes}),
                     record.updated_at ? std::to_string(*record.updated_at) : "null");
}

}  // namespace

std::optional<RateLimitInfo> read_rate_limit_file(const Path& path,
                                                  std::string_view default_source) {
  // The fields below are views into this parser's document, so it has to live until the record is
  // built.
  json::Parser parser;
  const auto fields = json::record_fields<4>(parser.parse_file(path),
                                             {"source", "five_hour", "seven_day", "updated_at"});
  if (!fields) return std::nullopt;
  const auto& [source, five_hour, seven_day, updated_at] = *fields;
  // A null source is refused, while a null time passes. An empty source passes too and is replaced
  // by the default below.
  if (source.exists() && !source.string()) return std::nullopt;
  if (!is_unset(updated_at) && !updated_at.u64()) return std::nullopt;

  const auto five = read_optional_window(five_hour, FIVE_HOUR_MINUTES);
  const auto seven = read_optional_window(seven_day, SEVEN_DAY_MINUTES);
  // One window is enough. Testing the percentage suffices, since read_optional_window fills all
  // three fields or none.
  if (!five || !seven || (!five->used_percentage && !seven->used_percentage)) return std::nullopt;
  return RateLimitInfo{.source = clean_name(source.text().empty() ? default_source : source.text()),
                       .five_hour_pct = five->used_percentage,
                       .five_hour_resets_at = five->resets_at,
                       .five_hour_window_minutes = five->window_minutes,
                       .seven_day_pct = seven->used_percentage,
                       .seven_day_resets_at = seven->resets_at,
                       .seven_day_window_minutes = seven->window_minutes,
                       .updated_at = updated_at.u64()};
}

std::vector<RateLimitInfo> read_claude_rate_limits(const std::optional<Path>& profile,
                                                   const std::vector<Path>& further_folders) {
  std::vector<Path> folders;
  if (profile) folders.push_back(platform::join_path(*profile, ".claude"));
  if (const auto named = platform::env_var("CLAUDE_CONFIG_DIR")) folders.push_back(*named);
  folders.insert(folders.end(), further_folders.begin(), further_folders.end());

  std::vector<RateLimitInfo> records;
  // Holds views, so the text behind them must outlive the loop.
  std::set<std::vector<std::string_view>> taken;
  for (const Path& folder : folders) {
    if (!platform::is_folder(folder)) continue;
    // The folder is marked before its file is read, so a second mention is skipped even if the
    // first gave no record.
    if (!taken.insert(platform::path_components(folder)).second) continue;
    const Path file = platform::join_path(folder, "orvex-rate-limits.json");
    auto record = read_rate_limit_file(file, "claude");
    if (!record) continue;
    record->config_root = platform::display_path(folder, profile);
    records.push_back(std::move(*record));
  }
  return records;
}

std::optional<Path> codex_rate_limit_cache_path(const platform::UserFolders& folders) {
  if (!folders.cache) return std::nullopt;
  return platform::join_path(*folders.cache, "orvex", "codex-rate-limits.json");
}

void write_codex_rate_limit_cache(const Path& path, const RateLimitInfo& record) {
  const std::string text = cache_json(record);
  // Compares the whole text, updated_at included, so a record that differs only in its time is
  // written again. A file that cannot be read counts as different.
  if (const auto saved = platform::read_file(path); saved && *saved == text) return;
  // A path without a parent falls back to the current folder. Nothing is written unless the folder
  // is there.
  if (platform::create_private_folder(platform::parent_path(path).value_or("."))) {
    (void)platform::replace_file(path, text, platform::FileUse::Private);
  }
}

}  // namespace orvex
